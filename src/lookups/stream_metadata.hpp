#pragma once
// What a live radio stream is playing now, read from its in-band ICY metadata: the stream
// is opened asking for metadata, audio is skipped up to each metadata block, and the first
// block (of at most three) that carries a title gives artist and title.
#include <optional>
#include <string>
#include <string_view>

#include "core/ordered_json.hpp"
#include "core/result.hpp"
#include "lookups/http_stream.hpp"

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

// The pieces of the reading, each on its own for testing.
namespace icy {

inline constexpr unsigned long long kMaxInterval = 262144;
inline constexpr int kMaxBlocks = 3;

// The icy-metaint header value as an interval of 1..262144 bytes, or nothing when it is
// unusable (a byte that is not TAB or printable ASCII, not a plain unsigned number, or
// out of range). Spaces around it and one leading "+" are accepted.
std::optional<unsigned long> parse_interval(std::string_view header);

// The icy-name header as the station name: byte for byte, or empty when it holds anything
// but TAB and printable ASCII.
std::string station_name(std::string_view header);

// A metadata block's bytes (padding included) as trimmed UTF-8 text.
std::string decode_block(std::string_view block);

// The StreamTitle value of a block's text (the whole text when there is no such key),
// trimmed.
std::string extract_stream_title(std::string_view text);

// What the reader makes of a response once its bytes arrive, apart from the network: the
// head gives the station and the metadata interval, then the body is walked block by block
// (audio up to each block, one length byte, the block) until a block gives a title or
// three blocks have passed.
class ResponseReader {
 public:
  // Stop when the server announced no usable metadata interval.
  Flow on_head(const ResponseHead& head);
  // Stop once the answer is known; only called after on_head said Continue.
  Flow on_body(std::string_view chunk);
  // The metadata as read so far (available once a block gave a title).
  StreamMetadata result() const;

 private:
  enum class Stage { Audio, Length, Text };
  void end_block();

  StreamMetadata metadata_;
  unsigned long interval_ = 0;
  Stage stage_ = Stage::Audio;
  size_t audio_left_ = 0;
  size_t text_left_ = 0;
  std::string block_;
  int blocks_seen_ = 0;
  std::string title_;
  bool finished_ = false;
};

}  // namespace icy

}  // namespace ondalume
