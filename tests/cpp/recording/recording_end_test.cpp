// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// Recordings that end without being asked, as a page sees them through the bridge: the
// "recording-ended" event with its cause, no empty file left behind, the running recording
// known to a page that asks, and a full disk. Real FFmpeg, real streams on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "recording/recording_fixture.hpp"
#include "recording/stdio_program.hpp"
#include "support/test_server.hpp"

using namespace recording_testing;
using namespace std::chrono_literals;

namespace {

nlohmann::json start_args(const std::string& url, const fs::path& folder) {
  return {{"radioName", "Nova FM"}, {"streamUrl", url}, {"outputDir", folder.string()}};
}

// Starts recording `url` into `folder` through the bridge (call 1); the MP3's path, or ""
// when the start failed.
std::string start_through_bridge(StdioProgram& ondalume, const std::string& url,
                                 const fs::path& folder) {
  auto started = ondalume.call(1, "start_recording", start_args(url, folder));
  EXPECT_TRUE(started.contains("ok")) << started;
  return started.value("ok", "");
}

std::string tone(const ScratchDir& dir) {
  make_tone_mp3(dir / "tone.mp3", 8);
  return read_file(dir / "tone.mp3");
}

// The "recording-ended" of `path`, checked for its shape; its message.
std::string ended_message(StdioProgram& ondalume, const std::string& path,
                          std::chrono::seconds limit) {
  auto event = ondalume.event("recording-ended", limit);
  EXPECT_FALSE(event.is_null()) << "no recording-ended within " << limit.count() << " s";
  if (event.is_null()) return {};
  EXPECT_EQ(event["target"], nullptr) << "every window hears of it";
  EXPECT_EQ(event["payload"].size(), 2u) << event;
  EXPECT_EQ(event["payload"]["path"], path);
  return event["payload"].value("message", "");
}

size_t files_in(const fs::path& folder) {
  return fs::exists(folder) ? static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}))
                            : 0;
}

}  // namespace

TEST(RecordingEnds, AStartThatCannotRecordIsReportedWithItsCauseAndLeavesNoFile) {
  ScratchDir dir;
  testing_support::TestServer missing(
      [](const testing_support::Request&, testing_support::Connection& connection) {
        connection.write(testing_support::http_response(404, "", {}, "Not Found"));
      });
  const std::string closed_port = "http://127.0.0.1:1/live";
  const fs::path no_encoder = write_stand_in(
      dir / "no-encoder", StandIn().creating_output().failing(1, "Unknown encoder libmp3lame\n"));
  struct Case {
    const char* name;
    std::string url;
    std::string ffmpeg;  // empty: the real one
    std::string cause;
  };
  const Case cases[] = {
      {"404", missing.base_url() + "/live", "",
       missing.base_url() + "/live: Server returned 404 Not Found"},
      {"refused", closed_port, "",
       "Connection to tcp://127.0.0.1:1 failed: Connection refused; " + closed_port +
           ": Connection refused"},
      {"no encoder", missing.base_url() + "/live", no_encoder.string(),
       "Unknown encoder libmp3lame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir / c.name;
    StdioProgram ondalume({{"ONDALUME_FFMPEG", c.ffmpeg}});
    auto started = ondalume.call(1, "start_recording", start_args(c.url, folder));
    ASSERT_TRUE(started.contains("ok")) << started;
    const std::string path = started["ok"];
    const std::string message = ended_message(ondalume, path, 20s);
    EXPECT_TRUE(message == "A gravacao de Nova FM parou: " + c.cause ||
                message == "A gravacao de Nova FM parou sem gravar nenhum audio: " + c.cause)
        << message;
    EXPECT_EQ(files_in(folder), 0u) << "a file without audio is removed";
    EXPECT_EQ(ondalume.call(2, "get_recording", nlohmann::json::object())["ok"], nullptr);
  }
}

TEST(RecordingEnds, AStreamThatEndsKeepsWhatWasRecordedAndTheNextStartWorks) {
  ScratchDir dir;
  const std::string mp3 = tone(dir);
  // The radio plays for 3 s from its first listener on, then goes off the air: reconnections
  // find nothing there.
  std::mutex mutex;
  std::optional<std::chrono::steady_clock::time_point> on_air_until;
  testing_support::TestServer radio(
      [&](const testing_support::Request&, testing_support::Connection& connection) {
        std::chrono::steady_clock::time_point until;
        {
          std::lock_guard lock(mutex);
          if (!on_air_until) on_air_until = std::chrono::steady_clock::now() + 3s;
          until = *on_air_until;
        }
        if (std::chrono::steady_clock::now() >= until) {
          connection.write(testing_support::http_response(404, "", {}, "Not Found"));
          return;
        }
        connection.write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
        const size_t slice = 128 * 1000 / 8 / 10;
        for (size_t sent = 0; std::chrono::steady_clock::now() < until; sent += slice) {
          if (!connection.write(mp3.substr(sent % (mp3.size() - slice), slice))) return;
          if (!connection.pause_ms(100)) return;
        }
      });
  const fs::path folder = dir / "rec";
  StdioProgram ondalume({{"ONDALUME_FFMPEG", ""}});
  const std::string path = start_through_bridge(ondalume, radio.base_url() + "/live", folder);
  ASSERT_FALSE(path.empty());
  const std::string message = ended_message(ondalume, path, 30s);
  // FFmpeg's own last words after its reconnection attempts, such as "Stream ends prematurely
  // ...; <address>: Input/output error"
  EXPECT_TRUE(message.starts_with("A gravacao de Nova FM parou: ")) << message;
  EXPECT_NE(message.find(radio.base_url()), std::string::npos) << message;
  auto file = probe(path);
  ASSERT_TRUE(file.ok) << "the file holds the broadcast up to its end";
  EXPECT_GE(file.duration, 2.0);

  Mp3StreamServer next(mp3, 128);
  auto again = ondalume.call(2, "start_recording", start_args(next.url(), folder));
  EXPECT_TRUE(again.contains("ok")) << again;
  auto stopped = ondalume.call(3, "stop_recording", nlohmann::json::object());
  EXPECT_EQ(stopped["ok"], (nlohmann::json{{"path", again["ok"]}, {"saved", true}})) << stopped;
}

// A station that answers and then sends too little for FFmpeg to encode anything (half a
// second, held back while FFmpeg reads the stream's format, then silence). Stopped then, FFmpeg
// writes its headers and nothing else (an MP3 of about 700 bytes). The stop says so and
// leaves no file; nothing is "saved".
TEST(RecordingEnds, AStopBeforeAnyAudioArrivedRemovesTheHeadersOnlyFileAndSaysSo) {
  ScratchDir dir;
  const std::string mp3 = tone(dir);
  std::atomic<bool> answered{false};
  testing_support::TestServer radio(
      [&](const testing_support::Request&, testing_support::Connection& connection) {
        connection.write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
        connection.write(mp3.substr(0, 8000));
        answered = true;
        while (connection.pause_ms(100)) {
        }
      });
  const fs::path folder = dir / "rec";
  StdioProgram ondalume({{"ONDALUME_FFMPEG", ""}});
  const std::string path = start_through_bridge(ondalume, radio.base_url() + "/live", folder);
  ASSERT_FALSE(path.empty());
  for (int i = 0; i < 200 && !answered; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(answered) << "FFmpeg never asked the station for its stream";

  auto stopped = ondalume.call(2, "stop_recording", nlohmann::json::object());
  EXPECT_EQ(stopped["ok"], (nlohmann::json{{"path", path}, {"saved", false}})) << stopped;
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(files_in(folder), 0u);
  EXPECT_EQ(ondalume.call(3, "stop_recording", nlohmann::json::object())["ok"], nullptr)
      << "with nothing recording, a stop answers null";
}

// FFmpeg killed outright 3 s into a recording: every packet went to the file as it came.
TEST(RecordingEnds, AKilledFfmpegIsReportedAndItsFilePlaysWhatWasRecorded) {
  ScratchDir dir;
  Mp3StreamServer radio(tone(dir), 128);
  StdioProgram ondalume({{"ONDALUME_FFMPEG", ""}});
  EXPECT_EQ(ondalume.call(1, "get_recording", nlohmann::json::object())["ok"], nullptr);
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  auto started = ondalume.call(2, "start_recording", start_args(radio.url(), dir / "rec"));
  ASSERT_TRUE(started.contains("ok")) << started;
  const std::string path = started["ok"];

  auto running = ondalume.call(3, "get_recording", nlohmann::json::object())["ok"];
  EXPECT_EQ(running["path"], path);
  EXPECT_EQ(running["radioName"], "Nova FM");
  EXPECT_EQ(running["streamUrl"], radio.url());
  EXPECT_GE(running["startedAt"].get<long long>(), before);
  EXPECT_LE(running["startedAt"].get<long long>(), before + 20000);

  ASSERT_TRUE(radio.wait_until_sent(3.0));
  auto ffmpeg = ondalume.children();
  ASSERT_EQ(ffmpeg.size(), 1u);
  ASSERT_EQ(::kill(ffmpeg[0], SIGKILL), 0);
  EXPECT_EQ(ended_message(ondalume, path, 10s),
            "A gravacao de Nova FM parou: o FFmpeg foi encerrado pelo sinal 9");
  auto file = probe(path);
  ASSERT_TRUE(file.ok);
  EXPECT_GE(file.duration, 2.0);
  EXPECT_EQ(ondalume.call(4, "get_recording", nlohmann::json::object())["ok"], nullptr);
  EXPECT_EQ(ondalume.finish(), 0);
}

// A page may delete or cut only files directly inside a folder the program has listed or
// recorded into; nothing else on disk is touched.
TEST(RecordingFolderRule, OnlyRecordingsInKnownFoldersCanBeDeletedOrCut) {
  ScratchDir dir;
  const fs::path folder = dir / "Gravacoes";
  fs::create_directories(folder / "sub");
  for (const fs::path& file :
       {dir / "outside.mp3", folder / "a.mp3", folder / "b.mp3", folder / "sub" / "c.mp3"})
    write_file(file, "x");
  const fs::path program =
      write_stand_in(dir / "ffmpeg", StandIn().writing_audio().waiting_for_q());
  StdioProgram ondalume({{"ONDALUME_FFMPEG", program.string()}});
  const std::string refused =
      "A gravacao selecionada nao esta em uma pasta de gravacoes do Ondalume.";
  auto del = [&](int id, const fs::path& path) {
    return ondalume.call(id, "delete_recording", {{"inputPath", path.string()}});
  };
  EXPECT_EQ(del(1, folder / "a.mp3")["err"], refused) << "a folder not listed yet";
  ASSERT_TRUE(ondalume.call(2, "list_recordings", {{"outputDir", folder.string()}}).contains("ok"));

  const fs::path outside_cases[] = {dir / "outside.mp3", folder / ".." / "outside.mp3",
                                    folder / "sub" / "c.mp3", "a.mp3", folder / "."};
  int id = 10;
  for (const auto& path : outside_cases) {
    EXPECT_EQ(del(++id, path)["err"], refused) << path;
    auto cut =
        ondalume.call(++id, "trim_recording",
                      {{"inputPath", path.string()}, {"startSeconds", 0}, {"endSeconds", 1}});
    EXPECT_EQ(cut["err"], refused) << path;
  }
  EXPECT_TRUE(fs::exists(dir / "outside.mp3"));
  EXPECT_TRUE(fs::exists(folder / "sub" / "c.mp3"));
  EXPECT_TRUE(logged_runs(dir / "ffmpeg").empty()) << "no cut was started";

  EXPECT_EQ(del(30, folder / "a.mp3")["ok"], nullptr);
  EXPECT_EQ(del(31, folder / "sub" / ".." / "b.mp3")["ok"], nullptr)
      << "the same folder, spelt otherwise";
  EXPECT_FALSE(fs::exists(folder / "a.mp3"));
  EXPECT_FALSE(fs::exists(folder / "b.mp3"));
  // Inside a known folder the library's own checks stay.
  EXPECT_EQ(del(32, folder / "missing.mp3")["err"],
            "A grava\u00e7\u00e3o selecionada n\u00e3o \u00e9 um arquivo MP3 v\u00e1lido.");

  // A folder recorded into counts as well, without a listing.
  const fs::path other = dir / "Outra";
  auto started = ondalume.call(40, "start_recording", start_args("http://127.0.0.1:9/", other));
  ASSERT_TRUE(started.contains("ok")) << started;
  EXPECT_EQ(ondalume.call(41, "stop_recording", nlohmann::json::object())["ok"]["saved"], true);
  EXPECT_EQ(del(42, started["ok"].get<std::string>())["ok"], nullptr);
}

namespace {

// The recordings folder on a tmpfs mounted for the test. Mounting needs root: run as another
// user, these tests are skipped, and ctest lists them as not run. Run as root, a mount that
// fails is a failure, not a skip.
class TmpfsDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small disk (tmpfs)";
  }
  void mount_disk(int megabytes) {
    fs::create_directory(disk());
    const std::string options = "size=" + std::to_string(megabytes) + "m";
    ASSERT_EQ(::mount("ondalume-test", disk().c_str(), "tmpfs", 0, options.c_str()), 0)
        << "mounting a tmpfs as root: " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk().c_str(), MNT_DETACH);
  }
  fs::path disk() const { return dir / "disk"; }
  // Takes all but `megabytes` of the disk.
  void leave(int megabytes) {
    const auto space = fs::space(disk());
    std::ofstream(disk() / "filler")
        << std::string(space.available - static_cast<uintmax_t>(megabytes) * 1024 * 1024, 'x');
  }

  ScratchDir dir;
  bool mounted_ = false;
};

}  // namespace

TEST_F(TmpfsDisk, AStartNeedsOneHundredMegabytesFree) {
  ASSERT_NO_FATAL_FAILURE(mount_disk(60));
  StdioProgram ondalume({{"ONDALUME_FFMPEG", ""}});
  auto refused =
      ondalume.call(1, "start_recording", start_args("http://127.0.0.1:9/", disk() / "rec"));
  const std::string error = refused.value("err", "");
  EXPECT_TRUE(
      error ==
          "Pouco espaco livre na pasta de gravacoes (60 MB). Libere pelo menos 100 MB para "
          "gravar." ||
      error ==
          "Pouco espaco livre na pasta de gravacoes (59 MB). Libere pelo menos 100 MB para gravar.")
      << refused;
  EXPECT_EQ(files_in(disk() / "rec"), 0u);
}

TEST_F(TmpfsDisk, ARecordingThatBringsTheDiskUnderTwentyMegabytesIsFinishedCleanly) {
  ASSERT_NO_FATAL_FAILURE(mount_disk(110));
  Mp3StreamServer radio(tone(dir), 128);
  StdioProgram ondalume({{"ONDALUME_FFMPEG", ""}});
  auto started = ondalume.call(1, "start_recording", start_args(radio.url(), disk() / "rec"));
  ASSERT_TRUE(started.contains("ok")) << started;
  const std::string path = started["ok"];
  ASSERT_TRUE(radio.wait_until_sent(3.0));
  leave(15);
  EXPECT_EQ(ended_message(ondalume, path, 15s),
            "A gravacao de Nova FM foi finalizada porque restam menos de 20 MB livres na pasta de "
            "gravacoes.");
  auto file = probe(path);
  ASSERT_TRUE(file.ok) << "finished cleanly: the file plays";
  EXPECT_GE(file.duration, 2.0);
}
