/*
 * Starts a program with pipes as its standard streams and serves the three pipes at once: one
 * thread writes the input, another reads the errors, and the caller reads the output. The pipes
 * are drained and the threads joined before the process is waited for and its exit code read. A
 * pipe or start that fails is thrown as an error.
 */
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "platform/windows_text.hpp"
#include "support/run_program.hpp"

namespace testing_support {

namespace {

using ondalume::append_quoted_argument;
using ondalume::wide_from_utf8;

// The test's environment with `env` laid over it, as CreateProcessW takes it.
std::wstring environment_block(const std::map<std::string, std::string>& env) {
  std::map<std::wstring, std::wstring> merged;
  wchar_t* own = GetEnvironmentStringsW();
  // The block is a run of zero-terminated strings closed by an empty one.
  for (const wchar_t* entry = own; *entry; entry += wcslen(entry) + 1) {
    std::wstring text = entry;
    auto eq = text.find(L'=', 1);  // "=C:=C:\..." entries start with '='
    if (eq != std::wstring::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
  }
  FreeEnvironmentStringsW(own);
  for (const auto& [name, value] : env) merged[wide_from_utf8(name)] = wide_from_utf8(value);
  std::wstring block;
  // A=1 and B=2 become "A=1\0B=2\0", and the last zero below closes the block.
  for (const auto& [name, value] : merged) block += name + L"=" + value + L'\0';
  return block + L'\0';
}

// ReadFile fails once the write ends are closed and the pipe is empty, which ends the loop.
std::string read_all(HANDLE pipe) {
  std::string text;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input, const std::map<std::string, std::string>& env) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  if (!CreatePipe(&in_read, &in_write, &inheritable, 0) ||
      !CreatePipe(&out_read, &out_write, &inheritable, 0) ||
      !CreatePipe(&err_read, &err_write, &inheritable, 0))
    throw std::runtime_error("pipe");
  // The child inherits the inheritable handles, and its own copy of in_write would keep its input
  // from ending.
  for (HANDLE own : {in_write, out_read, err_read})
    SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);

  // With no application name passed, CreateProcessW takes the program from the line, so the quotes
  // keep a path with spaces whole.
  std::wstring line = L"\"" + wide_from_utf8(program) + L"\"";
  for (const auto& arg : args) {
    line += L' ';
    append_quoted_argument(line, wide_from_utf8(arg));
  }
  std::wstring environment = environment_block(env);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION info{};
  const BOOL created = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                                      environment.data(), nullptr, &startup, &info);
  // Read before CloseHandle can change it.
  const DWORD error = GetLastError();
  for (HANDLE child : {in_read, out_write, err_write}) CloseHandle(child);
  if (!created) {
    for (HANDLE own : {in_write, out_read, err_read}) CloseHandle(own);
    throw std::runtime_error("start " + program + ": error " + std::to_string(error));
  }
  CloseHandle(info.hThread);

  ProgramRun run;
  // On its own thread, so a child that fills its output before reading its input does not block
  // both sides.
  std::thread writer([&] {
    DWORD written = 0;
    for (std::size_t at = 0; at < input.size(); at += written)
      if (!WriteFile(in_write, input.data() + at, static_cast<DWORD>(input.size() - at), &written,
                     nullptr))
        break;
    CloseHandle(in_write);
  });
  std::thread error_reader([&] { run.err = read_all(err_read); });
  run.out = read_all(out_read);
  error_reader.join();
  writer.join();
  CloseHandle(out_read);
  CloseHandle(err_read);
  // Before the process ends, GetExitCodeProcess would give STILL_ACTIVE.
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  // Codes above INT_MAX turn negative: 0xC0000005 becomes -1073741819.
  run.exit_code = static_cast<int>(code);
  return run;
}

}  // namespace testing_support
