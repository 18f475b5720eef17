// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "platform/program.hpp"
#include "platform/windows_text.hpp"

namespace ondalume {

ProcessId current_process_id() {
  return static_cast<ProcessId>(GetCurrentProcessId());
}

Result<std::filesystem::path> executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return fail(last_windows_error());
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::filesystem::path> executable_dir() {
  auto exe = executable_path();
  if (!exe || !exe.value().has_parent_path()) return std::nullopt;
  return exe.value().parent_path();
}

std::vector<std::string> program_arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (!wide) return args;
  for (int i = 0; i < count; ++i) args.push_back(utf8_from_wide_replacing(wide[i]));
  LocalFree(wide);
  return args;
}

std::vector<std::string> utf8_arguments(int, char**) {
  return program_arguments();
}

std::optional<std::string> environment_variable(const char* name) {
  const wchar_t* value = _wgetenv(wide_from_utf8(name).c_str());
  if (!value) return std::nullopt;
  return utf8_from_wide(value);
}

void use_binary_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// Children inherit only the handles named for them (see process_win.cpp), never a socket.
void keep_descriptors_from_next_program() {}

// Windows cannot replace a process's program: the other program runs as a child on this
// program's standard streams, and this process ends with its exit code once it ends.
Status become_program(const std::filesystem::path& program, std::vector<std::string> args) {
  ChildSpec spec;
  spec.program = utf8_from_wide_replacing(program.native());
  spec.args.assign(args.begin() + (args.empty() ? 0 : 1), args.end());
  spec.input = ChildInput::Inherit;
  spec.output = ChildOutput::Inherit;
  spec.error = ChildOutput::Inherit;
  auto child = start_child(spec);
  if (!child) return fail(child.error());
  auto status = child.value().wait();
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(status ? status.value() : 1));
}

}  // namespace ondalume
