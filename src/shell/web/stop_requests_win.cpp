// winsock2.h before windows.h, which would bring the older winsock.h otherwise.
#include <winsock2.h>
//
#include <windows.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "shell/web/stop_requests.hpp"

namespace ondalume::web {

namespace {

std::mutex stop_mutex;
std::function<void()> stop_now;  // the watcher's, while there is one

void request_stop() {
  std::lock_guard lock(stop_mutex);
  if (stop_now) stop_now();
}

// Runs on a thread the system starts for the event.
BOOL WINAPI on_console_event(DWORD) {
  request_stop();
  return TRUE;
}

}  // namespace

struct StopRequests::System {
  std::thread input_reader;
  bool handler_set = false;
};

StopRequests::StopRequests(std::function<void()> stop) : system_(std::make_unique<System>()) {
  {
    std::lock_guard lock(stop_mutex);
    stop_now = std::move(stop);
  }
  // A program started with a pipe for its input (the desktop host) stops when the other end
  // closes. A console or no input at all is left alone: nothing is waiting for its end.
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input != nullptr && input != INVALID_HANDLE_VALUE && GetFileType(input) == FILE_TYPE_PIPE) {
    system_->input_reader = std::thread([input] {
      char buffer[256];
      DWORD got = 0;
      while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      }
      request_stop();
    });
    system_->input_reader.detach();  // blocked in ReadFile until the pipe ends or we exit
  }
}

StopRequests::~StopRequests() {
  if (system_->handler_set) SetConsoleCtrlHandler(on_console_event, FALSE);
  std::lock_guard lock(stop_mutex);
  stop_now = nullptr;
}

void StopRequests::watch_signal(int) {
  if (system_->handler_set) return;
  system_->handler_set = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
}

std::string last_socket_error_text() {
  return std::system_category().message(WSAGetLastError());
}

}  // namespace ondalume::web
