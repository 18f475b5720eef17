// Recordings when things go wrong: FFmpeg killed, the radio going off the air, a stream
// that stalls, a full disk. Real FFmpeg, real streams on loopback, files checked by ffprobe.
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

// FFmpeg writes its file in blocks of 256 KiB (about 11 s at 192 kbit/s); a FFmpeg killed
// outright loses what it had not written yet, but what it wrote plays.
constexpr uintmax_t kFfmpegBlock = 256 * 1024;

TEST_F(RadioRecording, AKilledFfmpegLeavesAPlayableFileAndTheNextRecordingStarts) {
  auto first = start();
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(radio.wait_until_sent(13.0));
  ASSERT_EQ(::kill(state.recording->pid(), SIGKILL), 0);

  EXPECT_TRUE(ends_within(5s)) << "is_recording notices the dead FFmpeg";
  EXPECT_TRUE(stop_recording(state));
  const uintmax_t written = fs::file_size(first.value());
  ASSERT_GE(written, kFfmpegBlock);
  auto killed = probe(first.value());
  ASSERT_TRUE(killed.ok) << "the file of a killed FFmpeg still plays";
  EXPECT_EQ(killed.codec, "mp3");
  EXPECT_NEAR(killed.duration, static_cast<double>(written) * 8 / 192000, 0.5);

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

  const pid_t ffmpeg = state.recording->pid();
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

namespace {

// The recordings folder on a tmpfs of `kDiskBytes`, mounted for the test.
class SmallDisk : public RadioRecording {
 protected:
  static constexpr int kDiskBytes = 128 * 1024;  // about 5 s at 192 kbit/s

  void SetUp() override {
    fs::create_directory(disk());
    const std::string options = "size=" + std::to_string(kDiskBytes) + ",nr_inodes=64";
    if (::mount("ondalume-test", disk().c_str(), "tmpfs", 0, options.c_str()) != 0)
      GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN): " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk().c_str(), MNT_DETACH);
  }

  fs::path disk() const { return dir / "disk"; }
  fs::path folder() const override { return disk() / "Gravacoes"; }

  // Takes every block and every inode left.
  void fill_up() {
    std::ofstream(disk() / "blocks") << std::string(kDiskBytes, 'x');
    std::error_code error;
    for (int i = 0; !error; ++i)
      fs::create_directory(disk() / ("inode-" + std::to_string(i)), error);
  }

 private:
  bool mounted_ = false;
};

}  // namespace

TEST_F(SmallDisk, AFullDiskFailsTheStartOrEndsFfmpegAtOnceAndNothingHangs) {
  fill_up();
  auto refused = start();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Nao foi possivel criar a pasta de gravacoes: No space left on device");
  EXPECT_FALSE(is_recording(state));

  fs::remove(disk() / "inode-0");
  fs::create_directory(folder());  // the folder exists, but no file fits in it
  auto started = start();
  ASSERT_TRUE(started) << started.error();
  EXPECT_TRUE(ends_within(10s));
  EXPECT_TRUE(stop_recording(state));
  EXPECT_FALSE(fs::exists(started.value()));
}

TEST_F(SmallDisk, TheDiskFillingUpEndsTheRecordingWithAPlayableFile) {
  auto path = start();
  ASSERT_TRUE(path) << path.error();
  EXPECT_TRUE(ends_within(20s)) << "FFmpeg gives up when the disk is full";
  EXPECT_TRUE(stop_recording(state));
  auto file = probe(path.value());
  ASSERT_TRUE(file.ok);
  EXPECT_GE(file.duration, 3.0);
  EXPECT_LE(fs::file_size(path.value()), static_cast<uintmax_t>(kDiskBytes));
}
