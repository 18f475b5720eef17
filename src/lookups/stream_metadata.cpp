#include "lookups/stream_metadata.hpp"

#include <algorithm>
#include <charconv>

#include "text/charset.hpp"
#include "text/song_text.hpp"

namespace ondalume {

namespace {

constexpr const char* kUserAgent = "Ondalume/0.1 (metadata reader)";
constexpr const char* kIcyRequestHeader = "Icy-MetaData: 1";
constexpr const char* kAcceptHeader = "Accept: audio/*;q=1.0, */*;q=0.1";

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

void to_json(OrderedJson& out, const StreamMetadata& metadata) {
  out = {{"artist", metadata.artist},
         {"title", metadata.title},
         {"raw", metadata.raw},
         {"station", metadata.station},
         {"available", metadata.available},
         {"source", metadata.source}};
}

namespace icy {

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

Flow ResponseReader::on_head(const ResponseHead& head) {
  if (const auto* name = head.find("icy-name")) metadata_.station = station_name(*name);
  const auto* metaint = head.find("icy-metaint");
  auto interval = metaint ? parse_interval(*metaint) : std::nullopt;
  metadata_.source = interval ? "icy" : "none";
  if (!interval) return Flow::Stop;
  interval_ = *interval;
  audio_left_ = interval_;
  return Flow::Continue;
}

Flow ResponseReader::on_body(std::string_view chunk) {
  while (!chunk.empty() && !finished_) {
    switch (stage_) {
      case Stage::Audio: {
        size_t take = std::min(audio_left_, chunk.size());
        chunk.remove_prefix(take);
        audio_left_ -= take;
        if (audio_left_ == 0) stage_ = Stage::Length;
        break;
      }
      case Stage::Length: {
        size_t length = static_cast<unsigned char>(chunk.front()) * size_t{16};
        chunk.remove_prefix(1);
        block_.clear();
        text_left_ = length;
        if (length == 0)
          end_block();
        else
          stage_ = Stage::Text;
        break;
      }
      case Stage::Text: {
        size_t take = std::min(text_left_, chunk.size());
        block_.append(chunk.substr(0, take));
        chunk.remove_prefix(take);
        text_left_ -= take;
        if (text_left_ == 0) end_block();
        break;
      }
    }
  }
  return finished_ ? Flow::Stop : Flow::Continue;
}

void ResponseReader::end_block() {
  ++blocks_seen_;
  if (!block_.empty()) title_ = extract_stream_title(decode_block(block_));
  finished_ = !title_.empty() || blocks_seen_ == kMaxBlocks;
  stage_ = Stage::Audio;
  audio_left_ = interval_;
}

StreamMetadata ResponseReader::result() const {
  StreamMetadata metadata = metadata_;
  if (!title_.empty()) {
    SongText song = split_song_text(title_);
    metadata.artist = std::move(song.artist);
    metadata.title = std::move(song.title);
    metadata.raw = title_;
    metadata.available = true;
  }
  return metadata;
}

}  // namespace icy

Result<StreamMetadata> read_stream_metadata(const std::string& stream_url,
                                            const HttpTimeouts& timeouts) {
  if (!stream_url.starts_with("http://") && !stream_url.starts_with("https://"))
    return fail(metadata_messages::kBadAddress);

  icy::ResponseReader reader;
  StreamGet request;
  request.url = stream_url;
  request.user_agent = kUserAgent;
  request.headers = {kIcyRequestHeader, kAcceptHeader};
  request.timeouts = timeouts;
  request.on_head = [&](const ResponseHead& head) { return reader.on_head(head); };
  request.on_body = [&](std::string_view chunk) { return reader.on_body(chunk); };

  StreamOutcome outcome = stream_get(request);
  switch (outcome.kind) {
    case StreamOutcome::Kind::RequestFailed:
      return fail(outcome.error);
    case StreamOutcome::Kind::BodyFailed:
      return fail(metadata_messages::kReadFailed + outcome.error);
    case StreamOutcome::Kind::BodyEnded:
      return fail(metadata_messages::kEndedEarly);
    case StreamOutcome::Kind::Stopped:
      break;
  }
  return reader.result();
}

}  // namespace ondalume
