// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// Recordings when things go wrong: FFmpeg killed, the radio going off the air, a stream
// that stalls. Real FFmpeg, real streams on loopback, files checked by ffprobe. (A disk that
// fills up: recording_end_test.)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

#include "recording/messages.hpp"
#include "recording/recorder.hpp"
#include "recording/recording_fixture.hpp"
#include "support/icy_server.hpp"

using namespace ondalume;
using namespace recording_testing;
using namespace std::chrono_literals;
namespace text = ondalume::recording_messages;

namespace {

constexpr int kRadioKbps = 128;

// A radio playing a real MP3 tone, and a recorder that records it into `folder()`.
class RadioRecording : public ::testing::Test {
 protected:
  Result<std::string> start(const std::string& url) {
    return start_recording(state, "Nova FM", url, folder().string(), {});
  }
  Result<std::string> start() { return start(radio.url()); }
  virtual fs::path folder() const { return dir / "rec"; }

  // True once the recording has ended on its own (is_recording forgets it then).
  bool ends_within(std::chrono::seconds limit) {
    for (auto until = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms)) {
      if (!is_recording(state)) return true;
    }
    return false;
  }

  static std::string tone(const ScratchDir& dir) {
    make_tone_mp3(dir / "tone.mp3", 8);
    return read_file(dir / "tone.mp3");
  }

  ScratchDir dir;
  ScopedEnv program{"ONDALUME_FFMPEG", std::nullopt};
  Mp3StreamServer radio{tone(dir), kRadioKbps};
  RecorderState state;
};

size_t files_in(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

}  // namespace

// FFmpeg writes every packet as it comes: killed outright 3 s into a recording, it leaves a
// file that plays what it had received.
TEST_F(RadioRecording, AKilledFfmpegLeavesAPlayableFileAndTheNextRecordingStarts) {
  auto first = start();
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(radio.wait_until_sent(3.0));
  ASSERT_EQ(::kill(*recording_pid(state), SIGKILL), 0);

  EXPECT_TRUE(ends_within(5s)) << "is_recording notices the dead FFmpeg";
  EXPECT_TRUE(stop_recording(state));
  auto killed = probe(first.value());
  ASSERT_TRUE(killed.ok) << "the file of a killed FFmpeg still plays";
  EXPECT_EQ(killed.codec, "mp3");
  EXPECT_GE(killed.duration, 2.0);

  auto second = start();
  ASSERT_TRUE(second) << second.error();
  EXPECT_NE(second.value(), first.value());
  const double second_from = radio.seconds_sent();
  ASSERT_TRUE(radio.wait_until_sent(second_from + 3.0));
  ASSERT_TRUE(stop_recording(state));
  EXPECT_NEAR(probe(second.value()).duration, radio.seconds_sent() - second_from, 1.0);
  EXPECT_TRUE(stop_recording(state)) << "stopping again, with FFmpeg gone, answers at once";
}

TEST_F(RadioRecording, ARecordingRidesOutAShortOutageInOneFileAndEndsWhenTheRadioIsGone) {
  auto path = start();
  ASSERT_TRUE(path) << path.error();
  ASSERT_TRUE(radio.wait_until_sent(3.0));
  radio.go_down();
  std::this_thread::sleep_for(3s);
  EXPECT_TRUE(is_recording(state)) << "FFmpeg waits for the radio to come back";
  radio.come_back();
  ASSERT_TRUE(radio.wait_until_sent(radio.seconds_sent() + 3.0)) << "FFmpeg reconnected";
  EXPECT_EQ(radio.connections(), 2);

  radio.go_down();  // for good: FFmpeg gives up after its reconnect attempts
  EXPECT_TRUE(ends_within(25s));
  EXPECT_TRUE(stop_recording(state));
  EXPECT_EQ(files_in(folder()), 1u);
  auto file = probe(path.value());
  ASSERT_TRUE(file.ok);
  EXPECT_EQ(file.bit_rate, 192000);
  // Both stretches of the broadcast, one after the other in the same file.
  EXPECT_NEAR(file.duration, radio.seconds_sent(), 1.5);
}

// The radio keeps the connection open but sends nothing more: FFmpeg sits in a network
// read that "q" cannot reach, and only signals get it out. What it had written plays.
TEST_F(RadioRecording, StopDoesNotHangOnAStreamThatStalled) {
  testing_support::IcyStream stream;
  stream.audio = read_file(dir / "tone.mp3");
  stream.bytes_per_second = kRadioKbps * 1000 / 8;
  stream.stall_after = stream.bytes_per_second * 13;
  testing_support::IcyServer stalling(stream);
  auto path = start(stalling.url());
  ASSERT_TRUE(path) << path.error();
  std::this_thread::sleep_for(14s);
  ASSERT_TRUE(is_recording(state));

  const pid_t ffmpeg = *recording_pid(state);
  auto stopping = std::async(std::launch::async, [this] { return stop_recording(state); });
  if (stopping.wait_for(20s) != std::future_status::ready) {
    ::kill(ffmpeg, SIGKILL);  // so the test itself ends
    FAIL() << "stop_recording still waits for FFmpeg after 20 s";
  }
  EXPECT_TRUE(stopping.get());
  EXPECT_FALSE(is_recording(state));
  auto file = probe(path.value());
  ASSERT_TRUE(file.ok);
  EXPECT_GE(file.duration, 10.0);
}
