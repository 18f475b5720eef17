#pragma once
// Child processes (FFmpeg, the file manager). A child gets its arguments one by one, never
// through a shell, so spaces and quotes in addresses and file names need no escaping. Each
// user chooses what the child's standard streams are connected to. The system's side lives in
// the platform's own file (process_posix.cpp).
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace ondalume {

using ProcessId = int;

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
  // The child is asked to finish (as by ask_to_finish) when this program ends in any way,
  // even killed or crashed, or lets go of the ChildProcess while it runs: for FFmpeg that is
  // the request to finish its file and exit, so a recording never outlives the program that
  // started it. Not for children meant to live on (the file manager).
  bool end_with_program = false;
};

// A started child. Failures carry the operating system's own text.
class ChildProcess {
 public:
  struct Handles;  // the system's handles of the child, defined by the platform's file
  explicit ChildProcess(std::unique_ptr<Handles> handles);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ~ChildProcess();

  ProcessId pid() const;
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
  // Asks a child not yet reaped to finish its work and exit, as an interrupt from the
  // keyboard does (FFmpeg then closes its file).
  Status ask_to_finish();
  // Tells a child not yet reaped to end now; it may still tidy up on its way out.
  Status terminate();
  // Reads captured standard error to its end; used before wait().
  std::string read_captured_error();
  // Captured standard error as the child writes it: what arrives within `limit` (possibly
  // nothing), or no text at all once the child has closed it, which it does by exiting.
  Result<std::optional<std::string>> read_captured_error_for(std::chrono::milliseconds limit);

 private:
  std::unique_ptr<Handles> handles_;
};

Result<ChildProcess> start_child(const ChildSpec& spec);

struct ChildOutcome {
  int exit_status = 0;
  std::string error_output;  // captured standard error, as bytes
};

// Starts the child and waits for it to exit, collecting what it wrote to standard error.
Result<ChildOutcome> run_to_completion(const ChildSpec& spec);

// Starts the child and lets it run on its own: the system adopts it and reaps it when it exits,
// so it never lingers as a zombie and no thread of this program waits for it.
Status launch_detached(const ChildSpec& spec);

}  // namespace ondalume
