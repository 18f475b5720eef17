#pragma once
// This program as the system runs it: its process, its executable and the arguments it was
// started with, and handing the process over to another program.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "platform/process.hpp"

namespace ondalume {

ProcessId current_process_id();

// The running program's executable, links resolved; the system's text when it cannot tell.
Result<std::filesystem::path> executable_path();

// The folder holding the running executable, when the system can tell.
std::optional<std::filesystem::path> executable_dir();

// The arguments this process was started with, its program's name first; empty when the
// system cannot tell.
std::vector<std::string> program_arguments();

// The arguments `main` received, as UTF-8 (Windows hands `main` the ANSI code page's, which
// cannot hold most text).
std::vector<std::string> utf8_arguments(int argc, char** argv);

// The value of an environment variable as UTF-8; nothing when it is unset or (on Windows)
// not valid Unicode.
std::optional<std::string> environment_variable(const char* name);

// The standard streams carry bytes exactly as written: no CRLF for LF on Windows.
void use_binary_standard_streams();

// Descriptors this process holds besides its standard streams are not handed to a program
// it becomes: a listening socket kept open would stop the new program from taking its port
// again. They stay usable here if becoming the other program fails.
void keep_descriptors_from_next_program();

// Replaces this process by `program` run with `args` (its name first). Only returns on
// failure, with the system's text.
Status become_program(const std::filesystem::path& program, std::vector<std::string> args);

}  // namespace ondalume
