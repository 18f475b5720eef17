#pragma once
// Plain HTTP over a loopback socket, byte for byte as written, so tests can send the headers a
// browser (or an attacker) would: a foreign Host or Origin, no cookie, odd paths.
#include <map>
#include <string>

namespace shell_tests {

struct RawResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// Sends `request` (adding nothing) and reads until the server closes the connection.
RawResponse exchange(int port, const std::string& request);

// A connection that stays open, for event streams.
class OpenConnection {
 public:
  OpenConnection(int port, const std::string& request);
  ~OpenConnection();
  OpenConnection(const OpenConnection&) = delete;
  OpenConnection& operator=(const OpenConnection&) = delete;
  // Everything received so far once it contains `text`; empty when `timeout_ms` passes first.
  std::string read_until(const std::string& text, int timeout_ms = 5000);
  const std::string& received() const { return received_; }

 private:
  int fd_ = -1;
  std::string received_;
};

}  // namespace shell_tests
