/*
 * Opens a radio stream and turns the first non-empty title in its metadata blocks into artist and
 * title. http_get drives a ResponseReader: on_head notes the station and builds the walker,
 * on_body feeds it the chunks, and the walker calls back on_block. Flow::Stop is how a read
 * succeeds, so a transfer that runs to its end unstopped is an error.
 */
#include "lookups/stream_metadata.hpp"

#include "text/song_text.hpp"

namespace ondalume {

namespace {

constexpr const char* kUserAgent = "Ondalume/0.1 (metadata reader)";
constexpr const char* kAcceptHeader = "Accept: audio/*;q=1.0, */*;q=0.1";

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

Flow ResponseReader::on_head(const ResponseHead& head) {
  if (const auto* name = head.find("icy-name")) metadata_.station = station_name(*name);
  const auto* metaint = head.find("icy-metaint");
  auto interval = metaint ? parse_interval(*metaint) : std::nullopt;
  metadata_.source = interval ? "icy" : "none";
  if (!interval) return Flow::Stop;
  // The callback holds `this`, so the reader must not be moved or copied between on_head and the
  // last on_body.
  walker_.emplace(*interval,
                  [this](std::optional<std::string> title) { return on_block(std::move(title)); });
  return Flow::Continue;
}

Flow ResponseReader::on_body(std::string_view chunk) {
  return walker_->feed(chunk);
}

// Blocks without a title, or with an empty one, count towards the limit too: two such blocks and
// then "A - B" stop at the third with a title.
Flow ResponseReader::on_block(std::optional<std::string> title) {
  ++blocks_seen_;
  if (title) title_ = std::move(*title);
  return !title_.empty() || blocks_seen_ == kMaxBlocks ? Flow::Stop : Flow::Continue;
}

StreamMetadata ResponseReader::result() const {
  StreamMetadata metadata = metadata_;
  // Without a title, only the station and source are filled and `available` stays false, which is
  // still a successful result.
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
  HttpOutcome outcome =
      http_get({.url = stream_url,
                .user_agent = kUserAgent,
                .headers = {icy::kRequestHeader, kAcceptHeader},
                .timeouts = timeouts,
                .accept_icy_status = true},
               {.on_head = [&](const ResponseHead& head) { return reader.on_head(head); },
                .on_body = [&](std::string_view chunk) { return reader.on_body(chunk); }});
  if (outcome.stopped) return reader.result();
  switch (outcome.failure) {
    // No failure and no stop: the body ended before a title or the third block came.
    case HttpFailure::None:
      return fail(metadata_messages::kEndedEarly);
    case HttpFailure::Body:
    case HttpFailure::TooLarge:
      return fail(metadata_messages::kReadFailed + outcome.error);
    case HttpFailure::Send:
    case HttpFailure::Status:
      break;
  }
  return fail(outcome.error);
}

}  // namespace ondalume
