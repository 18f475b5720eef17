#pragma once
// Child processes (FFmpeg, the file manager). A child gets its arguments one by one, never
// through a shell, so spaces and quotes in addresses and file names need no escaping. Each
// user chooses what the child's standard streams are connected to.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace ondalume {

enum class ChildInput {
  Pipe,     // the parent keeps the write end (to send FFmpeg its stop request)
  Empty,    // reads end of file at once
  Inherit,  // the parent's own
};

enum class ChildOutput {
  Discard,
  Capture,  // standard error only: collected by run_to_completion
  Inherit,
};

struct ChildSpec {
  // A name without a slash is looked up through PATH.
  std::string program;
  std::vector<std::string> args;  // without the program name
  ChildInput input = ChildInput::Empty;
  ChildOutput output = ChildOutput::Discard;
  ChildOutput error = ChildOutput::Discard;
  // The child gets SIGINT when this program ends in any way, even killed or crashed, or lets
  // go of the ChildProcess while it runs: for FFmpeg that is the request to finish its file
  // and exit, so a recording never outlives the program that started it. Not for children
  // meant to live on (the file manager).
  bool end_with_program = false;
};

// A started child. Failures carry the operating system's own text.
class ChildProcess {
 public:
  ChildProcess(pid_t pid, int stdin_fd, int stderr_fd, int lifeline_fd = -1);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // Writes all of `bytes` to the child's standard input (a pipe); a child that has gone
  // away is an error, never a signal that ends this program.
  Status write_input(std::string_view bytes);
  void close_input();
  // Blocks until the child exits; its exit status (128 + signal when killed).
  Result<int> wait();
  // Without blocking: the exit status once the child has ended, else nothing.
  Result<std::optional<int>> try_wait();
  // As try_wait, but gives the child up to `limit` to end.
  Result<std::optional<int>> wait_for(std::chrono::milliseconds limit);
  // Sends `signal_number` to a child not yet reaped.
  Status send_signal(int signal_number);
  // Reads captured standard error to its end; used before wait().
  std::string read_captured_error();
  // Captured standard error as the child writes it: what arrives within `limit` (possibly
  // nothing), or no text at all once the child has closed it, which it does by exiting.
  Result<std::optional<std::string>> read_captured_error_for(std::chrono::milliseconds limit);

 private:
  void mark_reaped();

  pid_t pid_;
  int stdin_fd_;
  int stderr_fd_;
  int lifeline_fd_;  // held while a child tied to the program runs
  bool reaped_ = false;
};

Result<ChildProcess> start_child(const ChildSpec& spec);

struct ChildOutcome {
  int exit_status = 0;
  std::string error_output;  // captured standard error, as bytes
};

// Starts the child and waits for it to exit, collecting what it wrote to standard error.
Result<ChildOutcome> run_to_completion(const ChildSpec& spec);

// Starts the child and lets it run on its own; it is reaped in the background when it
// exits, so it never lingers as a zombie.
Status launch_detached(const ChildSpec& spec);

// The folder holding the running executable, when the system can tell.
std::optional<std::filesystem::path> executable_dir();

}  // namespace ondalume
