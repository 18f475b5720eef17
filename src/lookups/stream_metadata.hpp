#pragma once
// What a live radio stream is playing now, read from its in-band ICY metadata: the stream
// is opened asking for metadata, audio is skipped up to each metadata block, and the first
// block (of at most three) that carries a title gives artist and title.
#include <optional>
#include <string>
#include <string_view>

#include "core/ordered_json.hpp"
#include "core/result.hpp"
#include "http/icy.hpp"
#include "http/transfer.hpp"

namespace ondalume {

struct StreamMetadata {
  std::string artist;
  std::string title;
  std::string raw;      // the stream title before the split
  std::string station;  // the server's icy-name, or empty
  bool available = false;
  std::string source;  // "icy" when the server announced a metadata interval, else "none"
};

void to_json(OrderedJson& out, const StreamMetadata& metadata);

namespace metadata_messages {
inline constexpr const char* kBadAddress = "O stream precisa usar um endereco http ou https.";
inline constexpr const char* kReadFailed = "Falha ao ler metadados da radio: ";
inline constexpr const char* kEndedEarly = "O stream terminou antes dos metadados serem recebidos.";
}  // namespace metadata_messages

// `timeouts` is there for tests; callers keep the defaults.
Result<StreamMetadata> read_stream_metadata(const std::string& stream_url,
                                            const HttpTimeouts& timeouts = {});

// The reading apart from the network, for testing (the protocol's pieces are http/icy.hpp).
namespace icy {

inline constexpr int kMaxBlocks = 3;

// What the reader makes of a response once its bytes arrive, apart from the network: the
// head gives the station and the metadata interval, then the body is walked block by block
// (BlockWalker) until a block gives a title or three blocks have passed.
class ResponseReader {
 public:
  // Stop when the server announced no usable metadata interval.
  Flow on_head(const ResponseHead& head);
  // Stop once the answer is known; only called after on_head said Continue.
  Flow on_body(std::string_view chunk);
  // The metadata as read so far (available once a block gave a title).
  StreamMetadata result() const;

 private:
  Flow on_block(std::optional<std::string> title);

  StreamMetadata metadata_;
  std::optional<BlockWalker> walker_;  // once the head gave an interval
  int blocks_seen_ = 0;
  std::string title_;
};

}  // namespace icy

}  // namespace ondalume
