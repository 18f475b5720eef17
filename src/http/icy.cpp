#include "http/icy.hpp"

#include <algorithm>
#include <charconv>

#include "text/charset.hpp"
#include "text/song_text.hpp"

namespace ondalume::icy {

namespace {

bool is_header_text(std::string_view value) {
  return std::all_of(value.begin(), value.end(),
                     [](unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

// Where a block's text ends. Text in UTF-16 is full of zero bytes, so a block that begins
// with a UTF-16 byte-order mark ends at its first zero code unit; any other block ends at
// its first zero byte, where the padding begins.
std::string_view cut_at_padding(std::string_view block) {
  if (starts_with_utf16_bom(block)) {
    for (size_t i = 0; i + 1 < block.size(); i += 2)
      if (block[i] == '\0' && block[i + 1] == '\0') return block.substr(0, i);
    return block;
  }
  return block.substr(0, block.find('\0'));
}

}  // namespace

std::optional<unsigned long> parse_interval(std::string_view header) {
  if (!is_header_text(header)) return std::nullopt;
  auto first = header.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  header = header.substr(first, header.find_last_not_of(" \t") - first + 1);
  if (header.front() == '+') header.remove_prefix(1);
  if (header.empty() ||
      !std::all_of(header.begin(), header.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  unsigned long long value = 0;
  auto [end, error] = std::from_chars(header.data(), header.data() + header.size(), value);
  if (error != std::errc() || value < 1 || value > kMaxInterval) return std::nullopt;
  return static_cast<unsigned long>(value);
}

std::string station_name(std::string_view header) {
  return is_header_text(header) ? std::string(header) : std::string();
}

std::string decode_block(std::string_view block) {
  return trim_unicode_space(decode_text(cut_at_padding(block)));
}

std::string extract_stream_title(std::string_view text) {
  constexpr std::string_view key = "streamtitle='";
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  auto at = lowered.find(key);
  if (at == std::string::npos) return trim_unicode_space(text);
  std::string_view value = text.substr(at + key.size());
  return trim_unicode_space(value.substr(0, value.find("';")));
}

BlockWalker::BlockWalker(unsigned long interval, OnBlock on_block)
    : interval_(interval), audio_left_(interval), on_block_(std::move(on_block)) {}

Flow BlockWalker::feed(std::string_view chunk) {
  while (!chunk.empty()) {
    if (audio_left_ > 0) {
      std::size_t skip = std::min(audio_left_, chunk.size());
      audio_left_ -= skip;
      chunk.remove_prefix(skip);
    } else if (!text_left_) {
      text_left_ = static_cast<unsigned char>(chunk.front()) * std::size_t{16};
      chunk.remove_prefix(1);
      if (*text_left_ == 0 && end_block() == Flow::Stop) return Flow::Stop;
    } else {
      std::size_t take = std::min(*text_left_, chunk.size());
      block_.append(chunk.substr(0, take));
      *text_left_ -= take;
      chunk.remove_prefix(take);
      if (*text_left_ == 0 && end_block() == Flow::Stop) return Flow::Stop;
    }
  }
  return Flow::Continue;
}

Flow BlockWalker::end_block() {
  std::optional<std::string> title;
  if (!block_.empty()) title = extract_stream_title(decode_block(block_));
  block_.clear();
  text_left_.reset();
  audio_left_ = interval_;
  return on_block_(std::move(title));
}

}  // namespace ondalume::icy
