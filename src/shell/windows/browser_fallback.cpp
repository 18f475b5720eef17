/*
 * Starts this same executable with --serve as a child without a console window, reads the address
 * it prints through a pipe, and has the system open that address in the default browser. The
 * address is kept once it was read, so later open() calls skip the start. The child's life is tied
 * to a job object whose handle the class holds.
 */
#include "shell/windows/browser_fallback.hpp"

#include <shellapi.h>

#include "platform/program.hpp"
#include "platform/windows_text.hpp"

namespace ondalume::windows_host {

namespace {

constexpr const char* kWebShellFailed = "nao foi possivel iniciar o servidor local";

}  // namespace

Result<std::string> web_shell_address(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  constexpr std::string_view kLoopback = "http://127.0.0.1:";
  // substr clamps, so a line shorter than the prefix, even an empty one, compares unequal and is
  // refused.
  if (line.substr(0, kLoopback.size()) != kLoopback ||
      line.find_first_of(" \t\"") != std::string_view::npos)
    return fail(std::string(kWebShellFailed) + ": " + std::string(line));
  return std::string(line);
}

BrowserFallback::~BrowserFallback() {
  if (child_) CloseHandle(child_);
  if (job_) CloseHandle(job_);  // ends the web shell
}

Result<std::string> BrowserFallback::start_web_shell() {
  auto program = executable_path();
  if (!program) return fail(program.error());
  if (!job_) job_ = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // With this limit the system ends the job's processes when the last handle to the job closes,
  // which also happens when this process dies.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job_)
    SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0))
    return fail(std::string(kWebShellFailed) + ": " + last_windows_error());
  // The pipe's ends were both created inheritable; the child needs only the write end.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  std::wstring line;
  append_quoted_argument(line, program.value().wstring());
  line += L" --serve";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = write_end;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &start, &process);
  const std::string cause = started ? "" : last_windows_error();
  // The child has its own copy by now. With ours still open, the read below would never see the
  // pipe end if the child exited without printing.
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    return fail(std::string(kWebShellFailed) + ": " + cause);
  }
  // In the job before it runs, so nothing it starts escapes it either.
  if (job_) AssignProcessToJobObject(job_, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  child_ = process.hProcess;

  // Its first line, read to its end (the shell prints it once it listens).
  std::string first;
  char byte;
  DWORD got = 0;
  // Byte by byte, so reading stops at the newline instead of waiting for more. A child that exits
  // without printing leaves the text empty, which web_shell_address refuses.
  while (first.size() < 4096 && ReadFile(read_end, &byte, 1, &got, nullptr) && got == 1) {
    if (byte == '\n') break;
    first += byte;
  }
  CloseHandle(read_end);
  return web_shell_address(first);
}

Status BrowserFallback::open() {
  if (address_.empty()) {
    auto address = start_web_shell();
    if (!address) return fail(address.error());
    address_ = address.value();
  }
  auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
      nullptr, L"open", wide_from_utf8(address_).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32; the rest are error codes.
  if (result <= 32) return fail("nao foi possivel abrir o navegador: " + address_);
  return done();
}

}  // namespace ondalume::windows_host
