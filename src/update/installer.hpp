#pragma once
// The Windows release is the publisher's NSIS installer (packaging/windows/ondalume.nsi). The
// updater saves the verified installer and, at the restart, starts it in its passive mode and
// ends: the installer waits for this process to end before it replaces the files, then starts
// the new program.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/process.hpp"

namespace ondalume::update {

// The installer's switches: a progress window and no questions, and the process to wait for
// (the installer then starts the program again once it is done).
inline constexpr const char* kPassiveSwitch = "/passive";
inline constexpr const char* kWaitForProcessSwitch = "/waitpid=";

// The arguments the updater starts the installer with, for the running program `program`.
std::vector<std::string> installer_arguments(ProcessId program);

// Writes the verified installer of `version` into a folder of the program's own under `temp`
// (replacing one left by an earlier attempt); its path, which ends in ".exe" as Windows needs.
Result<std::filesystem::path> save_installer(const std::filesystem::path& temp,
                                             const std::string& version, std::string_view bytes);

// Starts the installer with installer_arguments(program), never through a command interpreter.
// The installer lives on after this program ends.
Status start_installer(const std::filesystem::path& installer, ProcessId program);

}  // namespace ondalume::update
