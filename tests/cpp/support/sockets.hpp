#pragma once
// The few socket calls the test servers make, on POSIX and on Winsock.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#endif

namespace testing_support::sockets {

#ifdef _WIN32
// Winsock wants starting once per process; a socket handle fits in an int (handles are
// 32-bit significant).
inline void start() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}
inline int open_stream() {
  return static_cast<int>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
}
inline int accept_on(int listener) {
  return static_cast<int>(::accept(static_cast<SOCKET>(listener), nullptr, nullptr));
}
inline void close_socket(int fd) {
  ::closesocket(static_cast<SOCKET>(fd));
}
inline void shut(int fd) {
  ::shutdown(static_cast<SOCKET>(fd), SD_BOTH);
}
inline void shut_sending(int fd) {
  ::shutdown(static_cast<SOCKET>(fd), SD_SEND);
}
// False when nothing came within `timeout_ms`.
inline bool wait_readable(int fd, int timeout_ms) {
  WSAPOLLFD waiting{static_cast<SOCKET>(fd), POLLRDNORM, 0};
  return ::WSAPoll(&waiting, 1, timeout_ms) > 0;
}
constexpr int kNoSignal = 0;
#else
// A peer that hangs up must not end the test with SIGPIPE.
inline void start() {
  std::signal(SIGPIPE, SIG_IGN);
}
inline int open_stream() {
  return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
inline int accept_on(int listener) {
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
inline void close_socket(int fd) {
  ::close(fd);
}
inline void shut(int fd) {
  ::shutdown(fd, SHUT_RDWR);
}
inline void shut_sending(int fd) {
  ::shutdown(fd, SHUT_WR);
}
inline bool wait_readable(int fd, int timeout_ms) {
  pollfd waiting{fd, POLLIN, 0};
  return ::poll(&waiting, 1, timeout_ms) > 0;
}
constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

}  // namespace testing_support::sockets
