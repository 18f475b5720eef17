// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// The recorder: FFmpeg started on a stream with the recording's arguments, one recording
// at a time, stopped cleanly with "q".
#include "recording/recorder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "core/asset_scope.hpp"
#include "recording/file_names.hpp"
#include "recording/messages.hpp"
#include "recording/recording_fixture.hpp"
#include "recording/recordings_library.hpp"

using namespace ondalume;
using namespace recording_testing;
namespace text = ondalume::recording_messages;

namespace {

// Runs the recorder against a per-test RecorderState, through two fixtures. With StandInRecorder a
// test first picks how a shell script posing as FFmpeg behaves, then starts and stops recordings,
// and finally reads the arguments the script logged in the scratch folder. Those logs show both
// what was launched and that a refused start launched nothing. RealFfmpegRecorder instead records
// a loopback MP3 station, and its tests measure the resulting file with probe.
constexpr std::time_t kMay1st1405 = 1714583159;  // 2024-05-01 14:05 at UTC-3

// A recorder whose FFmpeg is the stand-in, in a scratch folder, at UTC-3.
class StandInRecorder : public ::testing::Test {
 protected:
  // Call this before start(), which launches whatever ONDALUME_FFMPEG names. A second call
  // replaces the script but keeps the earlier run logs, and emplace restores the old variable
  // before setting it again.
  void use(const StandIn& behaviour) {
    program_.emplace("ONDALUME_FFMPEG", write_stand_in(dir.path(), behaviour).string());
  }
  Result<std::string> start(const std::string& url = "http://127.0.0.1:9/live",
                            const std::string& name = "Nova FM") {
    return start_recording(state, name, url, out().string(), {}, kMay1st1405);
  }
  // The fixture does not create this folder, so a test can check that a refused start did not
  // create it either.
  fs::path out() const { return dir / "out"; }

  // Declared first so that it is destroyed last: the folder goes only after the recorder state
  // that writes into it.
  ScratchDir dir;
  RecorderState state;
  // POSIX TZ counts the hours to add to local time to reach UTC, so the 3 here means UTC-3.
  ScopedEnv zone{"TZ", "<-03>3"};
  std::optional<ScopedEnv> program_;
};

}  // namespace

// A slot left broken by a fault under its lock, which no test can cause on purpose.
namespace ondalume {
struct RecorderTestAccess {
  // Sets the flag directly, without taking a lock here, so call it before other threads use the
  // state.
  static void break_slot(RecorderState& state) { state.broken_ = true; }
};
}  // namespace ondalume

namespace {

// Polls up to 100 times, 20 ms apart, so about 2 seconds; false means the recorder was still busy
// at the end.
bool becomes_idle(RecorderState& state) {
  for (int i = 0; i < 100; ++i) {
    if (!is_recording(state)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

TEST_F(StandInRecorder, StartsFfmpegWithTheRecordingArgumentsEachAsOneArgument) {
  use(StandIn().waiting_for_q());
  // The space, quotes, ? and & would be split or interpreted by a shell, so finding them intact in
  // the log shows the address was passed as a single argument.
  const std::string url = "http://127.0.0.1:9/a b?q='x'&r=\"y\"";
  auto path = start(url);
  ASSERT_TRUE(path) << path.error();
  // kMay1st1405 is 17:05:59 UTC, hence 14:05:59 local time; the name keeps 14-05, so seconds are
  // dropped, not rounded.
  const std::string expected_path = (out() / "Nova FM - 2024-05-01 14-05.mp3").string();
  EXPECT_EQ(path.value(), expected_path);
  EXPECT_TRUE(is_recording(state));
  ASSERT_TRUE(stop_recording(state));
  EXPECT_FALSE(is_recording(state));

  auto runs = logged_runs(dir.path());
  ASSERT_EQ(runs.size(), 1u);
  const std::vector<std::string> expected = {"-hide_banner",
                                             "-loglevel",
                                             "error",
                                             "-y",
                                             "-reconnect",
                                             "1",
                                             "-reconnect_streamed",
                                             "1",
                                             "-reconnect_delay_max",
                                             "8",
                                             "-i",
                                             url,
                                             "-vn",
                                             "-c:a",
                                             "libmp3lame",
                                             "-b:a",
                                             "192k",
                                             "-flush_packets",
                                             "1",
                                             expected_path};
  EXPECT_EQ(runs[0], expected);
}

TEST_F(StandInRecorder, ASecondStartWhileOneRunsIsRefusedAndStartsNothing) {
  use(StandIn().waiting_for_q());
  ASSERT_TRUE(start());
  // Another address and name, so the refusal depends on the running recording and not on asking
  // for the same station twice.
  auto second = start("http://127.0.0.1:9/other", "Outra");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), text::kAlreadyRecording);
  ASSERT_TRUE(stop_recording(state));
  EXPECT_EQ(logged_runs(dir.path()).size(), 1u);
  EXPECT_TRUE(stop_recording(state)) << "stopping with nothing running succeeds";
}

TEST_F(StandInRecorder, WhileAStopWaitsForFfmpegTheRecorderStillAnswersAndStartsNothing) {
  // The desktop asks whether a recording runs (closing a window, quitting) on its loop thread
  // while a stop may be waiting for FFmpeg on another: the answer must not wait for the stop.
  use(StandIn().waiting_for_q());  // writes no audio, so the stop waits a few seconds for it
  ASSERT_TRUE(start());
  // Set only after stop_recording returns, so while it is false the first stop is still waiting.
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    EXPECT_TRUE(stop_recording(state));
    stopped = true;
  });
  while (current_recording(state)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The loop above ended because current_recording turned empty: a stop in progress gives up the
  // current recording first, while is_recording stays true until FFmpeg has ended.
  EXPECT_TRUE(is_recording(state)) << "a recording still finishing counts as running";
  auto second = start("http://127.0.0.1:9/other", "Outra");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), text::kAlreadyRecording);
  EXPECT_FALSE(stopped) << "the answers came only after the stop";
  EXPECT_TRUE(stop_recording(state)) << "a second stop waits for the first";
  EXPECT_FALSE(is_recording(state));
  stopper.join();
  EXPECT_EQ(logged_runs(dir.path()).size(), 1u);
}

TEST_F(StandInRecorder, AFfmpegThatEndsByItselfIsReportedOnceAndTheNextStartWorks) {
  std::vector<FinishedRecording> reports;
  std::mutex reported;
  // The lock allows the callback to run on a thread other than the one reading the reports.
  state.set_on_finished([&](const FinishedRecording& finished) {
    std::lock_guard lock(reported);
    reports.push_back(finished);
  });
  // Creates an empty output file, prints two error lines and exits with 1, without waiting for
  // "q".
  use(StandIn().creating_output().failing(
      1, "[http @ 0x55d5] HTTP error 404\nServer returned 404 Not Found\n"));
  auto first = start();
  ASSERT_TRUE(first) << first.error();
  // The reports are read right after this, so the recorder must deliver the report before it
  // counts as idle.
  EXPECT_TRUE(becomes_idle(state));
  {
    std::lock_guard lock(reported);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].end, RecordingEnd::ByItself);
    EXPECT_EQ(reports[0].details.path, first.value());
    EXPECT_EQ(reports[0].details.radio_name, "Nova FM");
    // Built from the two error lines: the "[http @ 0x55d5] " prefix is dropped and the lines are
    // joined with "; ". The "sem gravar nenhum audio" part comes from the output file being empty.
    EXPECT_EQ(reports[0].message,
              "A gravacao de Nova FM parou sem gravar nenhum audio: HTTP error 404; Server "
              "returned 404 Not Found");
  }
  EXPECT_FALSE(fs::exists(first.value())) << "the empty file is removed";
  EXPECT_FALSE(current_recording(state));

  use(StandIn().writing_audio().waiting_for_q());
  auto second = start();
  ASSERT_TRUE(second) << second.error();
  ASSERT_TRUE(stop_recording(state));
  std::lock_guard lock(reported);
  // A requested stop reaches the callback too, told apart by its end value and its empty message.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].end, RecordingEnd::Stopped);
  EXPECT_EQ(reports[1].message, "");
  EXPECT_TRUE(fs::exists(second.value())) << "a stopped recording's file is left as it is";
}

TEST_F(StandInRecorder, ARecordingNeverOverwritesAnEarlierOneOfTheSameMinute) {
  use(StandIn().writing_audio().waiting_for_q());
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    auto path = start();
    ASSERT_TRUE(path) << path.error();
    ASSERT_TRUE(stop_recording(state));
    paths.push_back(path.value());
  }
  EXPECT_EQ(paths[0], (out() / "Nova FM - 2024-05-01 14-05.mp3").string());
  EXPECT_EQ(paths[1], (out() / "Nova FM - 2024-05-01 14-05 2.mp3").string());
  EXPECT_EQ(paths[2], (out() / "Nova FM - 2024-05-01 14-05 3.mp3").string());
  // FFmpeg is told to overwrite without asking, so only the recorder's choice of an unused name
  // protects the earlier files.
  for (const auto& run : logged_runs(dir.path())) EXPECT_EQ(run[3], "-y");
}

TEST_F(StandInRecorder, AddressesThatAreNotHttpAreRefusedBeforeAnythingIsCreated) {
  use(StandIn().waiting_for_q());
  // The cases cover a scheme in capitals, a leading space, other schemes, a single slash and an
  // empty address: the match is exact and ignores neither case nor spaces.
  for (const char* url :
       {"HTTP://radio.example/live", " http://radio.example/live", "rtmp://radio.example/live",
        "http:/radio.example", "", "file:///etc/passwd"}) {
    auto refused = start(url);
    ASSERT_FALSE(refused) << url;
    EXPECT_EQ(refused.error(), text::kStreamNotHttp) << url;
  }
  EXPECT_TRUE(start("https://radio.example/live"));
  EXPECT_TRUE(stop_recording(state));
  // The single run belongs to the https start, so the refused addresses launched nothing.
  EXPECT_EQ(logged_runs(dir.path()).size(), 1u);
}

TEST_F(StandInRecorder, ABrokenLockRefusesStartAndStopAndCountsAsRecording) {
  use(StandIn().waiting_for_q());
  RecorderTestAccess::break_slot(state);
  EXPECT_EQ(start().error(), text::kRecorderBusy);
  EXPECT_EQ(stop_recording(state).error(), text::kRecorderBusy);
  // With the slot's real state unknown, the answer is the cautious one: a recording may be
  // running.
  EXPECT_TRUE(is_recording(state));
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(StandInRecorder, StartFailuresNameTheLocationTriedAndTheSystemsText) {
  // Written without execute permission, which makes launching it fail with "Permission denied".
  write_file(dir / "not-executable", "#!/bin/sh\n");
  write_file(dir / "a file", "");
  {
    ScopedEnv variable("ONDALUME_FFMPEG", std::nullopt);
    // With the variable unset the recorder looks for plain "ffmpeg" in PATH, and this folder has
    // none.
    ScopedEnv path("PATH", dir.path().string());
    EXPECT_EQ(start().error(),
              "Nao foi possivel iniciar o gravador FFmpeg em ffmpeg: No such file or directory");
  }
  {
    ScopedEnv variable("ONDALUME_FFMPEG", (dir / "not-executable").string());
    EXPECT_EQ(start().error(), "Nao foi possivel iniciar o gravador FFmpeg em " +
                                   (dir / "not-executable").string() + ": Permission denied");
  }
  // A failed launch must free the slot again, or later starts would be refused as already
  // recording.
  EXPECT_FALSE(is_recording(state));
  // "a file" is a regular file, so no folder can be created beneath it.
  auto no_folder = start_recording(state, "Nova FM", "http://127.0.0.1:9/",
                                   (dir / "a file" / "sub").string(), {}, kMay1st1405);
  EXPECT_EQ(no_folder.error(), "Nao foi possivel criar a pasta de gravacoes: Not a directory");
}

// The real FFmpeg, recording a loopback station that sends an MP3 tone in real time.
class RealFfmpegRecorder : public ::testing::Test {
 protected:
  // The server repeats the tone, so `seconds` is the length of the loop and not of the broadcast.
  // Call it before using `radio`, which is empty until then.
  Mp3StreamServer& station_sending(int seconds) {
    make_tone_mp3(dir / "tone.mp3", seconds);
    return radio.emplace(read_file(dir / "tone.mp3"), 128);
  }

  ScratchDir dir;
  // Unset, so that the recorder falls back to the ffmpeg found in PATH.
  ScopedEnv real_ffmpeg{"ONDALUME_FFMPEG", std::nullopt};
  std::optional<Mp3StreamServer> radio;
  RecorderState state;  // last: a recording still running ends before its station goes
};

TEST_F(RealFfmpegRecorder, RecordsALiveStreamToA192kMp3OfTheRecordedLength) {
  Mp3StreamServer& radio = station_sending(8);
  // Taken once and used for both the start and the expected name, so a minute turning over in
  // between cannot make them differ.
  const std::time_t now = std::time(nullptr);

  auto path =
      start_recording(state, "R\u00e1dio: Teste", radio.url(), (dir / "rec").string(), {}, now);
  ASSERT_TRUE(path) << path.error();
  ASSERT_TRUE(radio.wait_until_sent(3.0));
  EXPECT_TRUE(is_recording(state));
  auto stopped = stop_recording(state);
  ASSERT_TRUE(stopped);
  ASSERT_TRUE(stopped.value());
  EXPECT_EQ(stopped.value()->path, path.value());
  EXPECT_TRUE(stopped.value()->saved);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the server notices the close

  EXPECT_EQ(fs::path(path.value()),
            dir / "rec" / (recording_stem("R\u00e1dio: Teste", now) + ".mp3"));
  auto file = probe(path.value());
  ASSERT_TRUE(file.ok);
  EXPECT_EQ(file.format, "mp3");
  EXPECT_EQ(file.codec, "mp3");
  // The recorder's own 192k setting, although the station is paced at 128 kbit/s: the audio is
  // encoded again, not copied.
  EXPECT_EQ(file.bit_rate, 192000);
  EXPECT_FALSE(file.has_video);
  // The file may differ by up to a second from what the station sent, since connecting and
  // stopping take time.
  EXPECT_NEAR(file.duration, radio.seconds_sent(), 1.0);
  EXPECT_GE(file.duration, 2.0);

  AssetScope assets;
  RecordingFolders folders;
  // Listing a folder also registers its recordings in `assets`, which is what the last check
  // relies on.
  auto listed = list_recordings((dir / "rec").string(), assets, folders);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0].path, path.value());
  EXPECT_TRUE(assets.allows(path.value()));
}

// A stop pressed the moment the recording starts, before FFmpeg has even connected, still
// leaves a file with sound in it, not a file of headers alone.
TEST_F(RealFfmpegRecorder, AStopRightAfterTheStartWaitsForTheFirstAudio) {
  Mp3StreamServer& radio = station_sending(4);
  auto path = start_recording(state, "Pressa FM", radio.url(), (dir / "rec").string(), {});
  ASSERT_TRUE(path) << path.error();
  // No wait before this call: the stop itself has to hold on until audio has reached the file.
  ASSERT_TRUE(stop_recording(state));
  auto file = probe(path.value());
  ASSERT_TRUE(file.ok);
  EXPECT_GT(file.duration, 0.0);
}
