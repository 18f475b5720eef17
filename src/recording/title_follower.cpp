#include "recording/title_follower.hpp"

#include <algorithm>
#include <optional>

#include "http/icy.hpp"
#include "http/transfer.hpp"
#include "http/user_agent.hpp"

namespace ondalume {

namespace {

constexpr std::chrono::milliseconds kFirstRetry{1000};
constexpr std::chrono::milliseconds kLongestRetry{60000};
// The stream is read in gulps: after each chunk the follower waits this long while the
// station's bytes gather in the socket's buffer, so it wakes a few times a second instead of
// at every packet. A title is then seen at most this much later.
constexpr std::chrono::milliseconds kReadPause{250};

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
  std::optional<icy::BlockWalker> walker;
  auto flow = [this] { return stopping_ ? Flow::Stop : Flow::Continue; };
  HttpRequest request{.url = url_,
                      .user_agent = product_user_agent("title follower"),
                      .headers = {icy::kRequestHeader, "Accept: audio/*;q=1.0, */*;q=0.1"},
                      .accept_icy_status = true};
  request.timeouts.overall = std::chrono::milliseconds(0);  // as long as the recording runs
  HttpReader reader;
  reader.on_head = [&](const ResponseHead& head) {
    const auto* metaint = head.find("icy-metaint");
    auto interval = metaint ? icy::parse_interval(*metaint) : std::nullopt;
    if (!interval) {
      has_metadata = false;
      return Flow::Stop;
    }
    // An empty block means the title has not changed.
    walker.emplace(*interval, [this](std::optional<std::string> title) {
      if (title && !title->empty()) timeline_.title_seen(recorded_seconds_(), *title);
      return Flow::Continue;
    });
    return flow();
  };
  reader.on_body = [&](std::string_view chunk) {
    bytes_received_ += chunk.size();
    walker->feed(chunk);
    pause(kReadPause);
    return flow();
  };
  reader.on_idle = flow;
  http_get(request, reader);
  return has_metadata;
}

bool TitleFollower::pause(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, delay, [this] { return stopping_.load(); });
}

}  // namespace ondalume
