// A loopback radio stream for the benchmark: the given audio file's bytes at a fixed rate,
// with a title block after every `metaint` bytes. Prints its address, then serves until
// its standard input closes.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "support/icy_server.hpp"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: icy_serve AUDIO_FILE BYTES_PER_SECOND METAINT TITLE\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  testing_support::IcyStream stream;
  stream.audio.assign(std::istreambuf_iterator<char>(file), {});
  stream.bytes_per_second = std::strtoul(argv[2], nullptr, 10);
  stream.metaint = std::strtoul(argv[3], nullptr, 10);
  stream.status_line = "ICY 200 OK";
  stream.headers = {{"icy-name", "Radio Bench"}};
  std::string block = std::string("StreamTitle='") + argv[4] + "';";
  stream.blocks = {testing_support::IcyBlock::text(block), testing_support::IcyBlock::text(block),
                   testing_support::IcyBlock::text(block)};
  testing_support::IcyServer server(stream);
  std::cout << server.url() << std::endl;
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  return 0;
}
