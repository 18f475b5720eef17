#include "recording/title_follower.hpp"

#include <algorithm>
#include <optional>

#include "http/user_agent.hpp"
#include "lookups/http_stream.hpp"
#include "lookups/stream_metadata.hpp"

namespace ondalume {

namespace {

constexpr std::chrono::milliseconds kFirstRetry{1000};
constexpr std::chrono::milliseconds kLongestRetry{60000};
// The stream is read in gulps: after each chunk the follower waits this long while the
// station's bytes gather in the socket's buffer, so it wakes a few times a second instead of
// at every packet. A title is then seen at most this much later.
constexpr std::chrono::milliseconds kReadPause{250};

// Walks an ICY body without keeping its audio: `interval` audio bytes, one length byte,
// that many 16-byte units of metadata, over and over. Each block's text goes through the
// metadata reader's own decoding and title extraction.
class BlockWalker {
 public:
  BlockWalker(unsigned long interval, std::function<void(std::string)> on_title)
      : interval_(interval), audio_left_(interval), on_title_(std::move(on_title)) {}

  void feed(std::string_view chunk) {
    while (!chunk.empty()) {
      if (audio_left_ > 0) {
        std::size_t skip = std::min(audio_left_, chunk.size());
        audio_left_ -= skip;
        chunk.remove_prefix(skip);
      } else if (!text_left_) {
        text_left_ = static_cast<unsigned char>(chunk.front()) * std::size_t{16};
        chunk.remove_prefix(1);
        if (*text_left_ == 0) end_block();
      } else {
        std::size_t take = std::min(*text_left_, chunk.size());
        block_.append(chunk.substr(0, take));
        *text_left_ -= take;
        chunk.remove_prefix(take);
        if (*text_left_ == 0) end_block();
      }
    }
  }

 private:
  void end_block() {
    // An empty block means the title has not changed.
    if (!block_.empty()) on_title_(icy::extract_stream_title(icy::decode_block(block_)));
    block_.clear();
    text_left_.reset();
    audio_left_ = interval_;
  }

  unsigned long interval_;
  std::size_t audio_left_;
  std::optional<std::size_t> text_left_;  // set while the block's text is being read
  std::string block_;
  std::function<void(std::string)> on_title_;
};

}  // namespace

TitleFollower::TitleFollower(std::string stream_url, RecordedSeconds recorded_seconds)
    : url_(std::move(stream_url)), recorded_seconds_(std::move(recorded_seconds)) {
  thread_ = std::thread([this] { run(); });
}

TitleFollower::~TitleFollower() {
  stop();
}

void TitleFollower::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TitleFollower::run() {
  auto delay = kFirstRetry;
  while (!stopping_) {
    auto received = bytes_received_.load();
    if (!follow_once()) return;
    if (bytes_received_ != received) delay = kFirstRetry;  // it was a working connection
    if (!pause(delay)) return;
    delay = std::min(delay * 2, kLongestRetry);
  }
}

bool TitleFollower::follow_once() {
  ++connections_;
  bool has_metadata = true;
  std::optional<BlockWalker> walker;
  auto flow = [this] { return stopping_ ? Flow::Stop : Flow::Continue; };
  StreamGet request;
  request.url = url_;
  request.user_agent = product_user_agent("title follower");
  request.headers = {"Icy-MetaData: 1", "Accept: audio/*;q=1.0, */*;q=0.1"};
  request.timeouts.total = std::chrono::milliseconds(0);  // as long as the recording runs
  request.on_head = [&](const ResponseHead& head) {
    const auto* metaint = head.find("icy-metaint");
    auto interval = metaint ? icy::parse_interval(*metaint) : std::nullopt;
    if (!interval) {
      has_metadata = false;
      return Flow::Stop;
    }
    walker.emplace(*interval, [this](std::string title) {
      if (!title.empty()) timeline_.title_seen(recorded_seconds_(), title);
    });
    return flow();
  };
  request.on_body = [&](std::string_view chunk) {
    bytes_received_ += chunk.size();
    walker->feed(chunk);
    pause(kReadPause);
    return flow();
  };
  request.on_idle = flow;
  stream_get(request);
  return has_metadata;
}

bool TitleFollower::pause(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, delay, [this] { return stopping_.load(); });
}

}  // namespace ondalume
