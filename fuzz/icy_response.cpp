// One ICY response as the metadata reader receives it: header lines, then a body cut into
// chunks of a fuzzed size. Input: one byte for the chunk size, the head up to an empty
// line, the body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "lookups/stream_metadata.hpp"

using namespace ondalume;

namespace {

ResponseHead head_of(std::string_view lines) {
  ResponseHead head;
  head.status = 200;
  while (!lines.empty()) {
    auto [line, rest] = fuzz::first_line(lines);
    head.add_line(line);
    lines = rest;
  }
  return head;
}

// The body fed in chunks of `chunk_size` bytes until the reader has its answer.
StreamMetadata read(const ResponseHead& head, std::string_view body, size_t chunk_size) {
  icy::ResponseReader reader;
  if (reader.on_head(head) == Flow::Continue) {
    while (!body.empty()) {
      size_t take = std::min(chunk_size, body.size());
      if (reader.on_body(body.substr(0, take)) == Flow::Stop) break;
      body.remove_prefix(take);
    }
  }
  return reader.result();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t chunk_size = size_t{data[0]} + 1;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto blank = input.find("\r\n\r\n");
  std::string_view head_bytes = input.substr(0, blank);
  std::string_view body =
      blank == std::string_view::npos ? std::string_view() : input.substr(blank + 4);

  ResponseHead head = head_of(head_bytes);
  StreamMetadata chunked = read(head, body, chunk_size);
  StreamMetadata whole = read(head, body, body.size() + 1);

  fuzz::require(OrderedJson(chunked) == OrderedJson(whole), "the chunk size changes nothing");
  fuzz::require_utf8(OrderedJson(chunked));
  fuzz::require(chunked.available == !chunked.raw.empty(),
                "a title is available exactly when read");
  fuzz::require(chunked.available || (chunked.artist.empty() && chunked.title.empty()),
                "no artist or title without a stream title");
  return 0;
}
