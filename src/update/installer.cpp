#include "update/installer.hpp"

#include <fstream>
#include <optional>
#include <system_error>

#include "core/utf8_path.hpp"
#include "update/messages.hpp"
#include "update/version.hpp"

namespace ondalume::update {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderName = "Ondalume-update";
constexpr std::string_view kNameStart = "Ondalume-";
constexpr std::string_view kNameEnd = "-setup.exe";

// The version in an installer's file name ("Ondalume-1.2.3-setup.exe").
std::optional<Version> installer_version(const std::string& name) {
  if (!name.starts_with(kNameStart) || !name.ends_with(kNameEnd)) return std::nullopt;
  return parse_version(std::string_view(name).substr(
      kNameStart.size(), name.size() - kNameStart.size() - kNameEnd.size()));
}

}  // namespace

std::vector<std::string> installer_arguments(ProcessId program,
                                             const std::vector<std::string>& program_args) {
  std::vector<std::string> args{kPassiveSwitch, kWaitForProcessSwitch + std::to_string(program),
                                kRestartSwitch};
  args.insert(args.end(), program_args.begin(), program_args.end());
  return args;
}

Result<fs::path> save_installer(const fs::path& temp, const std::string& version,
                                std::string_view bytes) {
  const fs::path folder = temp / kFolderName;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(messages::kInstallFailed + utf8_of_path(folder) + ": " + error.message());
  const fs::path installer =
      folder / path_from_utf8(std::string(kNameStart) + version + std::string(kNameEnd));
  std::ofstream out(installer, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out)
    return fail(messages::kInstallFailed + utf8_of_path(installer) + ": " +
                messages::kFileNotWritten);
  return installer;
}

Status start_installer(const fs::path& installer, ProcessId program,
                       const std::vector<std::string>& program_args) {
  ChildSpec spec;
  spec.program = utf8_of_path(installer);
  spec.args = installer_arguments(program, program_args);
  if (auto started = launch_detached(spec); !started)
    return fail(messages::kInstallerNotStarted + started.error());
  return done();
}

bool remove_installed_installers(const fs::path& temp, const std::string& current_version) {
  const auto current = parse_version(current_version);
  const fs::path folder = temp / kFolderName;
  std::error_code error;
  if (!current || !fs::is_directory(folder, error)) return true;
  std::vector<fs::path> installed;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const auto version = installer_version(utf8_of_path(entry.path().filename()));
    if (version && compare_versions(*version, *current) <= 0) installed.push_back(entry.path());
  }
  bool removed = true;
  for (const auto& file : installed) removed = fs::remove(file, error) && removed;
  fs::remove(folder, error);  // only when empty
  return removed;
}

}  // namespace ondalume::update
