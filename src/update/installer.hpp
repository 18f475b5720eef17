#pragma once
// The Windows release is the publisher's NSIS installer (packaging/windows/ondalume.nsi). The
// updater saves the verified installer and, at the restart, starts it in its passive mode and
// ends: the installer waits for this process to end before it replaces the files, then starts
// the new program with the arguments this one was started with, as Linux's restart does.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/process.hpp"

namespace ondalume::update {

// The installer's switches: a progress window and no questions, the process to wait for (the
// installer then starts the program again once it is done), and, last, the arguments to start
// it with: the installer passes everything after "/restart" on as it came.
inline constexpr const char* kPassiveSwitch = "/passive";
inline constexpr const char* kWaitForProcessSwitch = "/waitpid=";
inline constexpr const char* kRestartSwitch = "/restart";

// The arguments the updater starts the installer with, for the running program `program`
// started with `program_args` (after its own name).
std::vector<std::string> installer_arguments(ProcessId program,
                                             const std::vector<std::string>& program_args);

// Writes the verified installer of `version` into a folder of the program's own under `temp`
// (replacing one left by an earlier attempt); its path, which ends in ".exe" as Windows needs.
Result<std::filesystem::path> save_installer(const std::filesystem::path& temp,
                                             const std::string& version, std::string_view bytes);

// Starts the installer with installer_arguments(program, program_args), never through a
// command interpreter. The installer lives on after this program ends.
Status start_installer(const std::filesystem::path& installer, ProcessId program,
                       const std::vector<std::string>& program_args);

// Removes from the folder save_installer writes to under `temp` the installers of versions up
// to `current_version` (installed, then), and the folder once empty; false when one of them
// is still in use (the installer that started this program may not have ended yet). A newer
// one, saved by another run of the program, waits for that run's restart.
bool remove_installed_installers(const std::filesystem::path& temp,
                                 const std::string& current_version);

}  // namespace ondalume::update
