#include "update/installer.hpp"

#include <fstream>
#include <system_error>

#include "core/utf8_path.hpp"
#include "update/messages.hpp"

namespace ondalume::update {

namespace fs = std::filesystem;

std::vector<std::string> installer_arguments(ProcessId program) {
  return {kPassiveSwitch, kWaitForProcessSwitch + std::to_string(program)};
}

Result<fs::path> save_installer(const fs::path& temp, const std::string& version,
                                std::string_view bytes) {
  const fs::path folder = temp / "Ondalume-update";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(messages::kInstallFailed + utf8_of_path(folder) + ": " + error.message());
  const fs::path installer = folder / path_from_utf8("Ondalume-" + version + "-setup.exe");
  std::ofstream out(installer, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out)
    return fail(messages::kInstallFailed + utf8_of_path(installer) + ": " +
                messages::kFileNotWritten);
  return installer;
}

Status start_installer(const fs::path& installer, ProcessId program) {
  ChildSpec spec;
  spec.program = utf8_of_path(installer);
  spec.args = installer_arguments(program);
  if (auto started = launch_detached(spec); !started)
    return fail(messages::kInstallerNotStarted + started.error());
  return done();
}

}  // namespace ondalume::update
