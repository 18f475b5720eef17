// The metadata reader without the program around it: one call of read_stream_metadata,
// linked against the lookups library only. Tells the reader's own cost apart from the
// program's start-up.
#include <iostream>

#include "lookups/stream_metadata.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto result = ondalume::read_stream_metadata(argv[1]);
  if (!result) {
    std::cout << result.error() << "\n";
    return 1;
  }
  std::cout << ondalume::OrderedJson(result.value()).dump() << "\n";
  return 0;
}
