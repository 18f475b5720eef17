/*
 * Speaks HTTP over plain loopback sockets, so a test controls each byte it sends and can see
 * answers that a client library would hide. exchange() and exchange_and_hang_up() take the answer
 * to be all that arrives before the server closes. KeptConnection instead works out where an
 * answer ends, so the same connection can carry the next request. OpenConnection sends one request
 * and then gathers bytes until a given text appears, which suits event streams.
 */
#include "support/raw_http.hpp"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "support/sockets.hpp"

namespace shell_tests {

namespace sockets = testing_support::sockets;

namespace {

int connect_loopback(int port) {
  sockets::start();
  int fd = sockets::open_stream();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) sockets::close_socket(fd);
    throw std::runtime_error("cannot connect to the shell");
  }
  return fd;
}

// False when the peer stopped taking bytes (it may have answered and closed already).
bool send_all_or_stop(int fd, const std::string& bytes) {
  // send() may take only part of the bytes, so the loop goes on from where it stopped.
  for (std::size_t sent = 0; sent < bytes.size();) {
    const auto n =
        send(fd, bytes.data() + sent, static_cast<int>(bytes.size() - sent), sockets::kNoSignal);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void send_all(int fd, const std::string& bytes) {
  if (!send_all_or_stop(fd, bytes)) throw std::runtime_error("send failed");
}

// Reads what is available within `timeout_ms`; false when the peer closed or time ran out.
bool read_some(int fd, std::string& into, int timeout_ms) {
  if (!sockets::wait_readable(fd, timeout_ms)) return false;
  char buffer[16384];
  const auto n = recv(fd, buffer, sizeof buffer, 0);
  // 0 means that the peer closed and a negative value an error; callers treat both, like a
  // timeout, as the end of the data.
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Joins the chunks of a complete body: "4", "radi", "0" on their lines gives "radi". A body cut
// short gives what had arrived, without an error.
std::string dechunk(const std::string& body) {
  std::string out;
  std::size_t at = 0;
  while (at < body.size()) {
    auto line_end = body.find("\r\n", at);
    if (line_end == std::string::npos) break;
    std::size_t size = std::stoul(body.substr(at, line_end - at), nullptr, 16);
    if (size == 0) break;
    out += body.substr(line_end + 2, size);
    at = line_end + 2 + size + 2;
  }
  return out;
}

// The status line and header lines of an answer, up to (not including) the blank line.
void read_head(const std::string& head, RawResponse& response) {
  // The shortest usable line is "HTTP/1.1 200", 12 characters with the status at position 9.
  // Anything else leaves the response untouched.
  if (head.size() < 12 || head.compare(0, 5, "HTTP/") != 0) return;
  response.status = std::atoi(head.substr(9, 3).c_str());
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos) {
    at += 2;
    auto end = head.find("\r\n", at);
    std::string line = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    auto& slot = response.headers[lower(line.substr(0, colon))];
    // A repeated header is joined with a comma, so header() shows all of its values.
    slot = slot.empty() ? value : slot + ", " + value;
  }
}

RawResponse parse_until_close(const std::string& raw) {
  RawResponse response;
  auto head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos) return response;
  read_head(raw.substr(0, head_end), response);
  response.body = raw.substr(head_end + 4);
  if (lower(response.header("transfer-encoding")) == "chunked")
    response.body = dechunk(response.body);
  return response;
}

}  // namespace

RawResponse exchange(int port, const std::string& request) {
  int fd = connect_loopback(port);
  send_all(fd, request);
  std::string raw;
  // The 10 seconds apply to each read and not to the whole answer. A server that goes silent ends
  // the loop just as a close does, and what came so far is parsed.
  while (read_some(fd, raw, 10000)) {
  }
  sockets::close_socket(fd);
  return parse_until_close(raw);
}

RawResponse exchange_and_hang_up(int port, const std::string& request) {
  int fd = connect_loopback(port);
  // Closes only the sending side, so the server sees the end of the request while its answer can
  // still be read. A failed send is no error here, because the answer may be waiting already.
  if (send_all_or_stop(fd, request)) sockets::shut_sending(fd);
  std::string raw;
  while (read_some(fd, raw, 10000)) {
  }
  sockets::close_socket(fd);
  return parse_until_close(raw);
}

KeptConnection::KeptConnection(int port) : fd_(connect_loopback(port)) {}

KeptConnection::~KeptConnection() {
  sockets::close_socket(fd_);
}

RawResponse KeptConnection::round_trip(const std::string& request, bool head, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool timed_out = false;
  // All reads of a round trip share one deadline, so an answer that trickles in cannot stretch it.
  // timed_out tells a passed deadline from a closed connection.
  auto more = [&] {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() > 0 && read_some(fd_, buffer_, static_cast<int>(left.count()))) return true;
    timed_out = std::chrono::steady_clock::now() >= deadline;
    return false;
  };
  // Gives a response without a status, so the caller must look at timed_out to learn why.
  auto unusable = [&] {
    RawResponse none;
    none.timed_out = timed_out;
    return none;
  };
  if (!send_all_or_stop(fd_, request)) return unusable();
  std::size_t head_end;
  while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos)
    if (!more()) return unusable();
  RawResponse response;
  read_head(buffer_.substr(0, head_end), response);
  if (response.status == 0) return unusable();
  std::size_t at = head_end + 4;
  // These answers end at the blank line whatever their headers say; waiting for a body would hang
  // until the deadline.
  const bool bodiless =
      head || response.status < 200 || response.status == 204 || response.status == 304;
  if (bodiless) {
  } else if (lower(response.header("transfer-encoding")) == "chunked") {
    for (;;) {
      std::size_t line_end;
      while ((line_end = buffer_.find("\r\n", at)) == std::string::npos)
        if (!more()) return unusable();
      // strtoul stops at the first character that is not a hexadecimal digit, so the line's end
      // needs no cutting off.
      const std::size_t size = std::strtoul(buffer_.c_str() + at, nullptr, 16);
      while (buffer_.size() < line_end + 2 + size + 2)
        if (!more()) return unusable();
      response.body += buffer_.substr(line_end + 2, size);
      // Skips the size line, the data and the \r\n after it. For the last chunk, of size 0, that
      // takes in the closing blank line.
      at = line_end + 2 + size + 2;
      if (size == 0) break;
    }
  } else if (!response.header("content-length").empty()) {
    const std::size_t size = std::strtoul(response.header("content-length").c_str(), nullptr, 10);
    while (buffer_.size() < at + size)
      if (!more()) return unusable();
    response.body = buffer_.substr(at, size);
    at += size;
  } else {
    // With neither header, only the close marks the end of the body, so running out of time means
    // that the answer is incomplete.
    while (more()) {
    }
    if (timed_out) return unusable();
    at = buffer_.size();
    response.body = buffer_.substr(head_end + 4);
  }
  // Removes just this answer; bytes that came after it stay in the buffer for the next round trip.
  buffer_.erase(0, at);
  return response;
}

OpenConnection::OpenConnection(int port, const std::string& request) : fd_(connect_loopback(port)) {
  send_all(fd_, request);
}

OpenConnection::~OpenConnection() {
  sockets::close_socket(fd_);
}

// Returns all that was received since the connection opened, not only what is new, so a text that
// came earlier is found at once. Empty when the peer closes or time runs out first; the bytes read
// so far are kept.
std::string OpenConnection::read_until(const std::string& text, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (received_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !read_some(fd_, received_, static_cast<int>(left.count()))) return {};
  }
  return received_;
}

}  // namespace shell_tests
