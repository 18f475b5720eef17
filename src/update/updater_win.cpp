// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#include "platform/program.hpp"
#include "platform/windows_text.hpp"
#include "update/installer.hpp"
#include "update/messages.hpp"
#include "update/updater.hpp"

namespace ondalume::update {

namespace {

constexpr int kInstallerRemovalAttempts = 60;
constexpr std::chrono::milliseconds kInstallerRemovalPause{500};

// The version the installer registered in Apps & Features: what is installed, which is the
// running version unless this program was started from elsewhere (then that is used).
std::string installed_version(const std::string& running) {
  wchar_t text[64];
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ondalume",
                   L"DisplayVersion", RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return running;
  return utf8_from_wide_replacing(text);
}

}  // namespace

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
  std::vector<std::string> args = program_arguments();
  if (!args.empty()) args.erase(args.begin());  // the program's own name
  if (auto started = start_installer(*installer, current_process_id(), args); !started)
    return started;
  finish();
  std::fflush(nullptr);
  ExitProcess(0);  // the installer waits for this process before it touches the files
}

// The installer that started this program ends just after it, and its file cannot go while it
// runs: it is tried again for a while, in the background.
void Updater::remove_installed_downloads() {
  std::error_code error;
  const auto temp = std::filesystem::temp_directory_path(error);
  if (error) return;
  leftovers_ = std::jthread(
      [temp, version = installed_version(settings_.current_version)](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        for (int attempt = 0; attempt < kInstallerRemovalAttempts; ++attempt) {
          if (remove_installed_installers(temp, version)) return;
          std::unique_lock lock(mutex);
          if (wake.wait_for(lock, stop, kInstallerRemovalPause, [] { return false; }) ||
              stop.stop_requested())
            return;
        }
      });
}

}  // namespace ondalume::update
