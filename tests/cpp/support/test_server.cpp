/*
 * Listens on loopback, accepts on one thread and gives each connection a worker thread, which
 * reads one request, logs it, runs the handler and closes the socket. The mutex guards the worker
 * list, the open sockets and the request log; the atomic stop flag is read without it. Stopping
 * goes in order: set the flag, close the listener, join the acceptor, shut the open sockets, join
 * the workers.
 */
#include "support/test_server.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "support/sockets.hpp"

namespace testing_support {

bool Connection::write(std::string_view bytes) {
  // send may take just part of the bytes, so the rest goes round again.
  while (!bytes.empty()) {
    if (stopping_) return false;
    auto n = ::send(fd_, bytes.data(), static_cast<int>(bytes.size()), sockets::kNoSignal);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Connection::pause_ms(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (stopping_) return false;
    // Naps of at most 20 ms bound the delay before a stop is noticed; a pause of 5 ms naps for 5.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
  }
  return !stopping_;
}

TestServer::TestServer(Handler handler, uint16_t port) : handler_(std::move(handler)) {
  sockets::start();
  listen_fd_ = sockets::open_stream();
#ifndef _WIN32
  // Windows binds a port again at once; SO_REUSEADDR there would share it with others.
  int on = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 256) != 0)
    throw std::runtime_error("test server: cannot listen");
  // With port 0 the system picks the port, so the real number is read back.
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, when the listener and the port are set.
  acceptor_ = std::thread([this] { accept_loop(); });
}

TestServer::~TestServer() {
  stop();
}

void TestServer::stop() {
  // A second call, such as the destructor's after an explicit stop, returns here.
  if (stopping_.exchange(true)) return;
  sockets::shut(listen_fd_);
  sockets::close_socket(listen_fd_);
  // Once the acceptor is gone, no worker or socket can be added behind the steps below.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    // Wakes workers blocked in recv or send.
    for (int fd : open_fds_) sockets::shut(fd);
    workers.swap(workers_);
  }
  // Joined without the lock, because serve takes it to finish.
  for (auto& w : workers) w.join();
}

std::vector<Request> TestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestServer::accept_loop() {
  while (!stopping_) {
    int fd = sockets::accept_on(listen_fd_);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    // Held over both steps, so a quick worker cannot remove its socket before it is listed.
    std::lock_guard lock(mutex_);
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

namespace {
bool read_request(int fd, Request& request) {
  std::string data;
  char buffer[8192];
  size_t head_end;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    auto n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0 || data.size() > (1 << 20)) return false;
    data.append(buffer, static_cast<size_t>(n));
  }
  std::string head = data.substr(0, head_end);
  // The last recv may have brought the start of the body along.
  std::string rest = data.substr(head_end + 4);
  size_t line_end = head.find("\r\n");
  std::string first = head.substr(0, line_end);
  // First and last space: "GET /a HTTP/1.1" gives "GET" and "/a", while a line with a single space
  // is refused.
  size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
  if (sp1 == std::string::npos || sp2 == sp1) return false;
  request.method = first.substr(0, sp1);
  request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(pos, end - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      size_t v = line.find_first_not_of(" \t", colon + 1);
      // A repeated header keeps its last value; spaces and tabs before the value are dropped.
      request.headers[name] = v == std::string::npos ? "" : line.substr(v);
    }
    pos = end + 2;
  }
  // Without Content-Length the body is empty.
  size_t length = 0;
  if (auto it = request.headers.find("content-length"); it != request.headers.end())
    length = std::stoul(it->second);
  while (rest.size() < length) {
    auto n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    rest.append(buffer, static_cast<size_t>(n));
  }
  request.body = rest.substr(0, length);
  return true;
}
}  // namespace

void TestServer::serve(int fd) {
  Request request;
  if (read_request(fd, request)) {
    {
      std::lock_guard lock(mutex_);
      // Logged before the handler runs, so a test that has its answer finds the request in
      // requests().
      requests_.push_back(request);
    }
    Connection connection(fd, stopping_);
    handler_(request, connection);
  }
  // Closing and unlisting under one lock keeps stop from shutting a number the system has already
  // given to another socket.
  std::lock_guard lock(mutex_);
  sockets::shut(fd);
  sockets::close_socket(fd);
  open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
}

std::string http_response(int status, const std::string& body,
                          const std::vector<std::pair<std::string, std::string>>& headers,
                          const std::string& reason) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  // The length counts bytes, not characters: "é" in UTF-8 counts as 2.
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  return out + body;
}

}  // namespace testing_support
