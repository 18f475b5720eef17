#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "shell/web/stop_requests.hpp"

namespace ondalume::web {

namespace {

// A signal handler may do almost nothing: it writes one byte to a pipe, and a thread that
// reads the pipe does the stopping.
std::atomic<int> signal_pipe_input{-1};

extern "C" void note_signal(int) {
  const int saved = errno;
  const char byte = 1;
  if (write(signal_pipe_input.load(), &byte, 1) < 0) {
    // the pipe is full: a stop is already on its way
  }
  errno = saved;
}

}  // namespace

struct StopRequests::System {
  int pipe_ends[2] = {-1, -1};
  std::thread reader;
};

StopRequests::StopRequests(std::function<void()> stop) : system_(std::make_unique<System>()) {
  if (pipe(system_->pipe_ends) != 0) return;
  signal_pipe_input = system_->pipe_ends[1];
  system_->reader = std::thread([read_end = system_->pipe_ends[0], stop = std::move(stop)] {
    char byte;
    while (read(read_end, &byte, 1) == 1) stop();
  });
}

StopRequests::~StopRequests() {
  if (!system_->reader.joinable()) return;
  signal_pipe_input = -1;
  close(system_->pipe_ends[1]);  // the reader sees the end
  system_->reader.join();
  close(system_->pipe_ends[0]);
}

void StopRequests::watch_signal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

std::string last_socket_error_text() {
  return std::strerror(errno);
}

}  // namespace ondalume::web
