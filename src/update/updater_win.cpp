// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include <cstdio>
#include <system_error>

#include "platform/program.hpp"
#include "update/installer.hpp"
#include "update/messages.hpp"
#include "update/updater.hpp"

namespace ondalume::update {

Status Updater::install_verified(const UpdateOffer& offer, const std::string& release) {
  std::error_code error;
  const auto temp = std::filesystem::temp_directory_path(error);
  if (error) return fail(messages::kInstallFailed + error.message());
  auto installer = save_installer(temp, offer.version, release);
  if (!installer) return fail(installer.error());
  std::lock_guard lock(mutex_);
  installer_ = installer.value();
  return done();
}

Status Updater::restart(const std::function<void()>& finish) {
  std::optional<std::filesystem::path> installer;
  {
    std::lock_guard lock(mutex_);
    installer = installer_;
  }
  if (!installer) return fail(messages::kNothingToInstall);
  if (auto started = start_installer(*installer, current_process_id()); !started) return started;
  finish();
  std::fflush(nullptr);
  ExitProcess(0);  // the installer waits for this process before it touches the files
}

}  // namespace ondalume::update
