#pragma once
// How the system asks `--serve` to stop, on each system: on Linux the signals given (SIGINT,
// SIGTERM); on Windows Ctrl+C, Ctrl+Break or the console closing, and the end of its standard
// input when that is a pipe (the desktop host that started it has gone). Being killed needs
// nothing of ours on either.
#include <functional>
#include <memory>
#include <string>

namespace ondalume::web {

class StopRequests {
 public:
  // `stop` runs on a thread of its own; one watcher at a time per process.
  explicit StopRequests(std::function<void()> stop);
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  void watch_signal(int signal_number);

  struct System;  // the system's side, in the platform's file

 private:
  std::unique_ptr<System> system_;
};

// The text of the system's last socket error, for a failure to listen.
std::string last_socket_error_text();

}  // namespace ondalume::web
