// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// A recording's FFmpeg lives as long as the program that started it: not longer (it must
// not record on with nobody left to stop it), and not shorter (the thread that started it
// may end long before the recording does).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "recording/recorder.hpp"
#include "recording/recording_fixture.hpp"
#include "recording/stdio_program.hpp"
#include "support/icy_server.hpp"

extern char** environ;

using namespace ondalume;
using namespace recording_testing;
using namespace std::chrono_literals;

namespace {

std::string tone(const ScratchDir& dir) {
  make_tone_mp3(dir / "tone.mp3", 8);
  return read_file(dir / "tone.mp3");
}

// Orphans of the program become this test's children, so the test can wait for them.
class OrphansComeHere {
 public:
  OrphansComeHere() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~OrphansComeHere() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }
};

// The exit status of `pid` once it ends within `limit`, reaping it; nothing if it runs on.
std::optional<int> wait_status(pid_t pid, std::chrono::seconds limit) {
  for (auto until = std::chrono::steady_clock::now() + limit;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms)) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
  }
  return std::nullopt;
}

struct KilledProgram {
  std::string path;           // of the recording
  std::optional<int> ffmpeg;  // its wait status; nothing if it still ran 10 s later
};

// `ondalume --stdio` records `url` until `recorded` returns, and is then killed outright.
KilledProgram record_then_kill(const std::string& url, const fs::path& folder,
                               const std::function<void()>& recorded) {
  KilledProgram outcome;
  OrphansComeHere orphans;
  StdioProgram ondalume;
  ondalume.send(
      {{"id", 1},
       {"cmd", "start_recording"},
       {"args", {{"radioName", "Nova FM"}, {"streamUrl", url}, {"outputDir", folder.string()}}}});
  auto answer = ondalume.next_line(20s);
  EXPECT_TRUE(answer.contains("ok")) << answer;
  if (!answer.contains("ok")) return outcome;
  outcome.path = answer["ok"];
  recorded();  // the recording goes on after the command has answered
  auto ffmpeg = ondalume.children();
  EXPECT_EQ(ffmpeg.size(), 1u);
  if (ffmpeg.size() != 1) return outcome;
  ondalume.kill_and_reap();
  outcome.ffmpeg = wait_status(ffmpeg[0], 10s);
  if (!outcome.ffmpeg) {
    ::kill(ffmpeg[0], SIGKILL);
    ::waitpid(ffmpeg[0], nullptr, 0);
  }
  return outcome;
}

}  // namespace

// Commands may run on a thread of their own that ends once it has answered.
TEST(RecordingLifetime, ARecordingStartedOnAThreadThatHasEndedRecordsOn) {
  ScratchDir dir;
  ScopedEnv program("ONDALUME_FFMPEG", std::nullopt);
  Mp3StreamServer radio(tone(dir), 128);
  RecorderState state;
  std::optional<Result<std::string>> path;
  std::thread([&] {
    path = start_recording(state, "Nova FM", radio.url(), (dir / "rec").string(), {});
  }).join();
  ASSERT_TRUE(path && *path) << path->error();

  ASSERT_TRUE(radio.wait_until_sent(4.0));
  EXPECT_TRUE(is_recording(state));
  ASSERT_TRUE(stop_recording(state));
  EXPECT_NEAR(probe(path->value()).duration, radio.seconds_sent(), 1.0);
}

TEST(RecordingLifetime, WhenTheProgramIsKilledItsFfmpegFinishesThePlayableFileWithinTenSeconds) {
  ScratchDir dir;
  ScopedEnv program("ONDALUME_FFMPEG", std::nullopt);
  Mp3StreamServer radio(tone(dir), 128);
  auto killed =
      record_then_kill(radio.url(), dir / "rec", [&] { ASSERT_TRUE(radio.wait_until_sent(4.0)); });
  ASSERT_TRUE(killed.ffmpeg) << "FFmpeg still records 10 s after the program was killed";
  EXPECT_TRUE(WIFEXITED(*killed.ffmpeg)) << "FFmpeg finished by itself, not killed by a signal";
  std::this_thread::sleep_for(200ms);  // the radio notices the closed connection
  auto file = probe(killed.path);
  ASSERT_TRUE(file.ok);
  EXPECT_EQ(file.bit_rate, 192000);
  EXPECT_NEAR(file.duration, radio.seconds_sent(), 1.0);
}

// The radio keeps the connection open but sends nothing: FFmpeg sits in a network read.
TEST(RecordingLifetime, WhenTheProgramIsKilledWhileTheStreamStallsFfmpegStillEnds) {
  ScratchDir dir;
  ScopedEnv program("ONDALUME_FFMPEG", std::nullopt);
  testing_support::IcyStream stream;
  stream.audio = tone(dir);
  stream.bytes_per_second = 128 * 1000 / 8;
  stream.stall_after = stream.bytes_per_second * 2;
  testing_support::IcyServer stalling(stream);
  auto killed =
      record_then_kill(stalling.url(), dir / "rec", [] { std::this_thread::sleep_for(4s); });
  EXPECT_TRUE(killed.ffmpeg) << "FFmpeg still runs 10 s after the program was killed";
}
