#pragma once
// A small HTTP server on 127.0.0.1 for tests. Each connection runs the handler on its own
// thread with raw control over what is written, so a test can stream slowly, stall, close
// early or send a non-HTTP status line. Every request is logged in arrival order.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

struct Request {
  std::string method;
  std::string target;                          // path and query as sent
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class Connection {
 public:
  Connection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
  // False once the peer has gone or the server is stopping.
  bool write(std::string_view bytes);
  bool stopping() const { return stopping_; }
  // Sleeps up to `ms`, waking early when the server stops; false when stopping.
  bool pause_ms(int ms);

 private:
  int fd_;
  const std::atomic<bool>& stopping_;
};

class TestServer {
 public:
  using Handler = std::function<void(const Request&, Connection&)>;
  // `port` 0 takes any free port; a fixed one lets a test bring a stopped server back.
  explicit TestServer(Handler handler, uint16_t port = 0);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  uint16_t port() const { return port_; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Request> requests() const;
  void stop();

 private:
  void accept_loop();
  void serve(int fd);

  Handler handler_;
  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<int> open_fds_;
  std::vector<Request> requests_;
};

// "HTTP/1.1 <status> <reason>" with the given headers, Content-Length and Connection: close.
std::string http_response(int status, const std::string& body,
                          const std::vector<std::pair<std::string, std::string>>& headers = {},
                          const std::string& reason = "OK");

}  // namespace testing_support
