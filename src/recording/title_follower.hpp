#pragma once
// Follows a station's titles while a recording runs. The recorder's FFmpeg reads the stream
// on its own connection and drops the ICY metadata, so the follower keeps a second
// connection beside it asking for metadata, skips the audio as it arrives and notes each
// new title at the second of recorded audio the recording has reached.
//
// What it costs: one more connection to the station, carrying the stream's own bytes
// (128 kbit/s for a 128 kbit/s station) for as long as the recording runs, read in a few
// gulps a second; nothing is kept beyond one metadata block, and skipping audio is a
// counter. A station that announces no metadata is let go at once, after its response head.
// A dropped connection is tried again after 1 s, then 2, 4 ... up to a minute between
// attempts.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recording/song_markers.hpp"

namespace ondalume {

class TitleFollower {
 public:
  // Seconds of audio the recording holds at the moment it is called.
  using RecordedSeconds = std::function<double()>;

  TitleFollower(std::string stream_url, RecordedSeconds recorded_seconds);
  ~TitleFollower();  // stops
  TitleFollower(const TitleFollower&) = delete;
  TitleFollower& operator=(const TitleFollower&) = delete;

  // Drops the connection and waits for the follower's thread; within about a second even
  // when the stream has stalled. Markers found so far stay readable.
  void stop();
  std::vector<SongMarker> markers() const { return timeline_.markers(); }
  // Body bytes received from the station so far, audio and metadata.
  std::uint64_t bytes_received() const { return bytes_received_; }
  // Connections opened so far.
  int connections() const { return connections_; }

 private:
  void run();
  // One connection, until it ends, fails or the follower stops; false when the station
  // announced no metadata, so there is nothing to follow.
  bool follow_once();
  // Waits `delay` unless the follower is stopped meanwhile; false when it was.
  bool pause(std::chrono::milliseconds delay);

  std::string url_;
  RecordedSeconds recorded_seconds_;
  SongTimeline timeline_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> bytes_received_{0};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace ondalume
