// The least a metadata reader can do: one plain socket, one request, and exactly the bytes
// up to the end of the first metadata block. Prints the block's text. With a count, that
// many readers run at once on threads of one process (the floor for concurrent calls).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {
int read_first_block(int port, const char* path, bool print) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 1;
  std::string request = std::string("GET ") + path + " HTTP/1.0\r\nIcy-MetaData: 1\r\n\r\n";
  if (write(fd, request.data(), request.size()) < 0) return 1;
  std::string data;
  char buffer[16384];
  size_t head_end = std::string::npos, need = 0;
  unsigned long metaint = 0;
  while (need == 0 || data.size() < need) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return 1;
    data.append(buffer, static_cast<size_t>(n));
    if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
      size_t at = data.find("icy-metaint:");
      if (at == std::string::npos || at > head_end) return 1;
      metaint = std::strtoul(data.c_str() + at + 12, nullptr, 10);
      head_end += 4;
    }
    if (head_end != std::string::npos && need == 0 && data.size() > head_end + metaint)
      need = head_end + metaint + 1 + static_cast<unsigned char>(data[head_end + metaint]) * 16;
  }
  std::string block = data.substr(head_end + metaint + 1, need - head_end - metaint - 1);
  if (print) std::printf("%s\n", block.c_str());
  close(fd);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  int port = std::atoi(argv[1]);
  int count = argc == 4 ? std::atoi(argv[3]) : 1;
  if (count == 1) return read_first_block(port, argv[2], true);
  std::vector<int> results(static_cast<size_t>(count));
  std::vector<std::thread> readers;
  for (int i = 0; i < count; ++i)
    readers.emplace_back(
        [&, i] { results[static_cast<size_t>(i)] = read_first_block(port, argv[2], false); });
  for (auto& reader : readers) reader.join();
  for (int result : results)
    if (result != 0) return 1;
  return 0;
}
