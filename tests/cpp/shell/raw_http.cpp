/*
 * Speaks HTTP by hand over a loopback socket, so a test decides each byte that is sent. `exchange`
 * sends one request, collects bytes until the peer closes or stays silent for ten seconds, and
 * only then splits them into status, headers and body. OpenConnection keeps its socket and adds to
 * one buffer that is searched again after each read. Both send their request with `send_all` and
 * receive through `read_some`, whose false means that no more bytes came.
 */
#include "raw_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace shell_tests {

namespace {

int connect_loopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot connect to the shell");
  return fd;
}

void send_all(int fd, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    // `send` may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the peer into an error instead of a SIGPIPE that would end the test program.
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("send failed");
    sent += static_cast<std::size_t>(n);
  }
}

// Reads what is available within `timeout_ms`; false when the peer closed or time ran out.
bool read_some(int fd, std::string& into, int timeout_ms) {
  pollfd waiting{fd, POLLIN, 0};
  if (poll(&waiting, 1, timeout_ms) <= 0) return false;
  char buffer[16384];
  ssize_t n = recv(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Each chunk is a hexadecimal size line, that many bytes and a CRLF. For "3\r\nabc\r\n0\r\n\r\n"
// the first size ends at 1, "abc" is taken from 3, and the next size is read at 1 + 2 + 3 + 2 = 8,
// where 0 stops the loop.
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

}  // namespace

RawResponse exchange(int port, const std::string& request) {
  int fd = connect_loopback(port);
  send_all(fd, request);
  std::string raw;
  while (read_some(fd, raw, 10000)) {
  }
  close(fd);
  RawResponse response;
  auto head_end = raw.find("\r\n\r\n");
  // Without a status line and a complete head the default response goes back, so status 0 means
  // that no usable answer came.
  if (raw.size() < 12 || head_end == std::string::npos) return response;
  // In "HTTP/1.1 200" the code starts at offset 9, after eight characters of version and a space.
  response.status = std::stoi(raw.substr(9, 3));
  std::size_t at = raw.find("\r\n") + 2;
  while (at < head_end) {
    auto end = raw.find("\r\n", at);
    std::string line = raw.substr(at, end - at);
    auto colon = line.find(':');
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    std::string name = lower(line.substr(0, colon));
    auto& slot = response.headers[name];
    // A header sent twice is joined with ", " in order of arrival, so neither value is lost.
    slot = slot.empty() ? value : slot + ", " + value;
    at = end + 2;
  }
  response.body = raw.substr(head_end + 4);
  if (lower(response.header("transfer-encoding")) == "chunked") response.body = dechunk(response.body);
  return response;
}

OpenConnection::OpenConnection(int port, const std::string& request) : fd_(connect_loopback(port)) {
  send_all(fd_, request);
}

OpenConnection::~OpenConnection() { close(fd_); }

std::string OpenConnection::read_until(const std::string& text, int timeout_ms) {
  // One deadline for the whole wait: each read gets only the time that is left, so a slow trickle
  // of bytes cannot extend it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (received_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !read_some(fd_, received_, static_cast<int>(left.count()))) return {};
  }
  // Earlier bytes stay in `received_`, so a text that already arrived is found without reading
  // again.
  return received_;
}

}  // namespace shell_tests
