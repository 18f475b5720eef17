#pragma once
// The ICY protocol of internet radio (SHOUTcast, Icecast): a client that asks with
// "Icy-MetaData: 1" gets, every `icy-metaint` bytes of audio, one length byte and that many
// 16-byte units of metadata text, such as "StreamTitle='Artist - Title';". The metadata reader
// and the recorder's title follower both walk streams this way.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "http/transfer.hpp"

namespace ondalume::icy {

inline constexpr const char* kRequestHeader = "Icy-MetaData: 1";
inline constexpr unsigned long long kMaxInterval = 262144;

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

// Walks an ICY body without keeping its audio: `interval` audio bytes, one length byte, that
// many 16-byte units of metadata, over and over, whatever the size of the chunks it is fed.
class BlockWalker {
 public:
  // Each block, as it ends: its title (decoded, trimmed), or nothing for an empty block (the
  // server's way of saying the title has not changed). Stop ends the walk.
  using OnBlock = std::function<Flow(std::optional<std::string> title)>;

  BlockWalker(unsigned long interval, OnBlock on_block);

  // Stop once a block's callback said so; the rest of the chunk is left unread.
  Flow feed(std::string_view chunk);

 private:
  Flow end_block();

  unsigned long interval_;
  std::size_t audio_left_;
  std::optional<std::size_t> text_left_;  // set while a block's text is being read
  std::string block_;
  OnBlock on_block_;
};

}  // namespace ondalume::icy
