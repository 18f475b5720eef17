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
  bool timed_out = false;  // no whole answer within the time allowed (status stays 0)
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// Sends `request` (adding nothing) and reads until the server closes the connection.
RawResponse exchange(int port, const std::string& request);

// Sends `request`, closes the sending half (so a server waiting for more of the body sees the
// end) and reads until the server closes the connection.
RawResponse exchange_and_hang_up(int port, const std::string& request);

// A keep-alive connection: one request at a time, each answer read by its own framing
// (Content-Length or chunks), so that many requests travel over one connection.
class KeptConnection {
 public:
  explicit KeptConnection(int port);
  ~KeptConnection();
  KeptConnection(const KeptConnection&) = delete;
  KeptConnection& operator=(const KeptConnection&) = delete;
  // Status 0 when the connection ended or `timeout_ms` passed before a whole answer came;
  // the connection is then of no further use. `head`: the answer carries no body.
  RawResponse round_trip(const std::string& request, bool head = false, int timeout_ms = 15000);

 private:
  int fd_ = -1;
  std::string buffer_;  // received, not yet taken by an answer
};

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
