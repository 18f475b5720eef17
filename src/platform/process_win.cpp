// The Windows side of child processes: CreateProcessW without a console window, anonymous
// pipes for the streams, "q" on the input pipe for FFmpeg's stop request and a job object that
// ends every child tied to the program when the program ends, however it ends.
#include <windows.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/process.hpp"
#include "platform/windows_text.hpp"

namespace ondalume {

namespace {

// FFmpeg's own exit code when killed by SIGTERM elsewhere: terminate() gives the same.
constexpr UINT kTerminatedStatus = 128 + 15;
// What FFmpeg reads on its input as the request to finish its file.
constexpr std::string_view kFinishRequest = "q\n";

void close_handle(HANDLE& handle) {
  if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

// One job for all tied children: it closes with the program (also when the program is killed
// or crashes) and then ends every process in it.
HANDLE program_job() {
  static HANDLE job = [] {
    HANDLE created = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (created)
      SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return created;
  }();
  return job;
}

// The program's name is read by other rules (up to the next quote, no escapes); a path holds
// no quote, so quotes around it suffice.
std::wstring command_line(const ChildSpec& spec) {
  std::wstring line = L"\"" + wide_from_utf8(spec.program) + L"\"";
  for (const auto& arg : spec.args) {
    line += L' ';
    append_quoted_argument(line, wide_from_utf8(arg));
  }
  return line;
}

// The handles one child is given as its standard streams, all inheritable, and the ends of
// their pipes the program keeps (not inheritable).
struct StreamSetup {
  HANDLE child[3] = {nullptr, nullptr, nullptr};
  HANDLE input_write = nullptr;
  HANDLE error_read = nullptr;
  ~StreamSetup() {
    for (HANDLE& handle : child) close_handle(handle);
    close_handle(input_write);
    close_handle(error_read);
  }
};

SECURITY_ATTRIBUTES inheritable() {
  return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

Result<HANDLE> open_null(DWORD access) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  HANDLE handle = CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail(last_windows_error());
  return handle;
}

// An inheritable copy of this program's own stream; NUL when it has none (a program started
// without a console).
Result<HANDLE> own_stream(DWORD which, DWORD null_access) {
  HANDLE own = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (own && own != INVALID_HANDLE_VALUE &&
      DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                      DUPLICATE_SAME_ACCESS))
    return copy;
  return open_null(null_access);
}

// A pipe whose child end is inheritable and whose program end is not.
Status make_pipe(HANDLE& read, HANDLE& write, bool child_reads) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  if (!CreatePipe(&read, &write, &attributes, 0)) return fail(last_windows_error());
  HANDLE program_end = child_reads ? write : read;
  SetHandleInformation(program_end, HANDLE_FLAG_INHERIT, 0);
  return done();
}

Status plan_output(ChildOutput output, DWORD which, HANDLE& child) {
  auto handle =
      output == ChildOutput::Inherit ? own_stream(which, GENERIC_WRITE) : open_null(GENERIC_WRITE);
  if (!handle) return fail(handle.error());
  child = handle.value();
  return done();
}

Status plan_streams(const ChildSpec& spec, StreamSetup& setup) {
  if (spec.input == ChildInput::Pipe) {
    if (auto made = make_pipe(setup.child[0], setup.input_write, true); !made) return made;
  } else {
    auto handle = spec.input == ChildInput::Inherit ? own_stream(STD_INPUT_HANDLE, GENERIC_READ)
                                                    : open_null(GENERIC_READ);
    if (!handle) return fail(handle.error());
    setup.child[0] = handle.value();
  }
  if (auto planned =
          plan_output(spec.output == ChildOutput::Capture ? ChildOutput::Discard : spec.output,
                      STD_OUTPUT_HANDLE, setup.child[1]);
      !planned)
    return planned;
  if (spec.error == ChildOutput::Capture) return make_pipe(setup.error_read, setup.child[2], false);
  return plan_output(spec.error, STD_ERROR_HANDLE, setup.child[2]);
}

// Starts the child with exactly its three stream handles inherited: any other inheritable
// handle of the program (a socket, another child's pipe) stays out of it, so a cut started
// during a recording never holds the recorder's pipe open.
Result<PROCESS_INFORMATION> create_process(const ChildSpec& spec, StreamSetup& setup,
                                           DWORD extra_flags) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
    return fail(last_windows_error());
  HANDLE inherited[3] = {setup.child[0], setup.child[1], setup.child[2]};
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                            sizeof inherited, nullptr, nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = setup.child[0];
  startup.StartupInfo.hStdOutput = setup.child[1];
  startup.StartupInfo.hStdError = setup.child[2];
  startup.lpAttributeList = attributes;
  std::wstring line = command_line(spec);
  PROCESS_INFORMATION info{};
  // No application name: a bare name such as "ffmpeg" is searched for as Windows does
  // (the program's folder, the system folders, PATH), ".exe" added.
  const BOOL created = CreateProcessW(
      nullptr, line.data(), nullptr, nullptr, TRUE,
      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | extra_flags,
      nullptr, nullptr, &startup.StartupInfo, &info);
  const DWORD error = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  if (!created) return fail(windows_error_text(error));
  for (HANDLE& handle : setup.child) close_handle(handle);
  return info;
}

}  // namespace

// What the system gave us for one child: its process and our ends of its pipes.
struct ChildProcess::Handles {
  HANDLE process = nullptr;
  DWORD pid = 0;
  HANDLE input = nullptr;
  HANDLE error = nullptr;
  bool tied = false;
  bool reaped = false;

  // Letting go of a tied child that still runs asks it to finish; one that has not done so
  // after 5 s (stuck in a network read) is ended, from a thread of its own so that nobody
  // waits here. The job ends it anyway should the program end first.
  ~Handles() {
    close_handle(error);
    if (tied && !reaped && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
      DWORD written = 0;
      if (input)
        WriteFile(input, kFinishRequest.data(), static_cast<DWORD>(kFinishRequest.size()), &written,
                  nullptr);
      std::thread([process = std::exchange(process, nullptr)] {
        if (WaitForSingleObject(process, 5000) == WAIT_TIMEOUT)
          TerminateProcess(process, kTerminatedStatus);
        CloseHandle(process);
      }).detach();
    }
    close_handle(input);
    close_handle(process);
  }

  Result<int> exit_status() {
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return fail(last_windows_error());
    reaped = true;
    return static_cast<int>(code);
  }
};

ChildProcess::ChildProcess(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;
ChildProcess::~ChildProcess() = default;

ProcessId ChildProcess::pid() const {
  return static_cast<ProcessId>(handles_->pid);
}

// Windows has no interrupt to send to a process without a console of ours: the request goes
// the way FFmpeg reads it from a keyboard, as "q" on its input.
Status ChildProcess::ask_to_finish() {
  if (handles_->reaped) return fail(windows_error_text(ERROR_INVALID_HANDLE));
  if (!handles_->input) return fail(windows_error_text(ERROR_BROKEN_PIPE));
  return write_input(kFinishRequest);
}

Status ChildProcess::terminate() {
  if (handles_->reaped) return fail(windows_error_text(ERROR_INVALID_HANDLE));
  if (!TerminateProcess(handles_->process, kTerminatedStatus)) return fail(last_windows_error());
  return done();
}

Status ChildProcess::write_input(std::string_view bytes) {
  if (!handles_->input) return fail(windows_error_text(ERROR_INVALID_HANDLE));
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handles_->input, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr))
      return fail(last_windows_error());
    bytes.remove_prefix(written);
  }
  return done();
}

void ChildProcess::close_input() {
  close_handle(handles_->input);
}

Result<int> ChildProcess::wait() {
  if (handles_->reaped) return fail(windows_error_text(ERROR_INVALID_HANDLE));
  if (WaitForSingleObject(handles_->process, INFINITE) == WAIT_FAILED)
    return fail(last_windows_error());
  return handles_->exit_status();
}

Result<std::optional<int>> ChildProcess::try_wait() {
  if (handles_->reaped) return fail(windows_error_text(ERROR_INVALID_HANDLE));
  const DWORD state = WaitForSingleObject(handles_->process, 0);
  if (state == WAIT_FAILED) return fail(last_windows_error());
  if (state == WAIT_TIMEOUT) return std::optional<int>();
  auto status = handles_->exit_status();
  if (!status) return fail(status.error());
  return std::optional<int>(status.value());
}

std::string ChildProcess::read_captured_error() {
  std::string text;
  if (!handles_->error) return text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(handles_->error, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  close_handle(handles_->error);
  return text;
}

// Anonymous pipes have no waiting with a limit: the pipe is looked at every 10 ms.
Result<std::optional<std::string>> ChildProcess::read_captured_error_for(
    std::chrono::milliseconds limit) {
  if (!handles_->error) return std::optional<std::string>();
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(handles_->error, nullptr, 0, nullptr, &available, nullptr)) {
      const DWORD error = GetLastError();
      if (error != ERROR_BROKEN_PIPE) return fail(windows_error_text(error));
      close_handle(handles_->error);  // the child has closed its end: it has exited
      return std::optional<std::string>();
    }
    if (available > 0) {
      std::string text(std::min<DWORD>(available, 4096), '\0');
      DWORD got = 0;
      if (!ReadFile(handles_->error, text.data(), static_cast<DWORD>(text.size()), &got, nullptr))
        return fail(last_windows_error());
      text.resize(got);
      return std::optional<std::string>(std::move(text));
    }
    if (std::chrono::steady_clock::now() >= until) return std::optional<std::string>(std::string());
    Sleep(10);
  }
}

Result<ChildProcess> start_child(const ChildSpec& spec) {
  StreamSetup setup;
  if (auto planned = plan_streams(spec, setup); !planned) return fail(planned.error());
  // A tied child joins the job before it runs a single instruction.
  auto started = create_process(spec, setup, spec.end_with_program ? CREATE_SUSPENDED : 0);
  if (!started) return fail(started.error());
  PROCESS_INFORMATION info = started.value();
  if (spec.end_with_program) {
    if (!AssignProcessToJobObject(program_job(), info.hProcess)) {
      const std::string cause = last_windows_error();
      TerminateProcess(info.hProcess, kTerminatedStatus);
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
      return fail(cause);
    }
    ResumeThread(info.hThread);
  }
  CloseHandle(info.hThread);
  auto handles = std::make_unique<ChildProcess::Handles>();
  handles->process = info.hProcess;
  handles->pid = info.dwProcessId;
  handles->input = std::exchange(setup.input_write, nullptr);
  handles->error = std::exchange(setup.error_read, nullptr);
  handles->tied = spec.end_with_program;
  return ChildProcess(std::move(handles));
}

// Windows keeps no zombies: the child is let go of by closing its handles.
Status launch_detached(const ChildSpec& spec) {
  StreamSetup setup;
  if (auto planned = plan_streams(spec, setup); !planned) return fail(planned.error());
  auto started = create_process(spec, setup, 0);
  if (!started) return fail(started.error());
  CloseHandle(started.value().hThread);
  CloseHandle(started.value().hProcess);
  return done();
}

}  // namespace ondalume
