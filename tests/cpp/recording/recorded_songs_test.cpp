// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// Song markers through the whole program (`ondalume --stdio`, the real FFmpeg, a loopback
// station): the titles a station sends while it is recorded end up as chapters in the MP3,
// where the recording's audio changes song, and one song can be cut out by its markers.
#include <gtest/gtest.h>

#include <thread>

#include "recording/markers_fixture.hpp"
#include "recording/recording_fixture.hpp"
#include "recording/stdio_program.hpp"
#include "support/icy_server.hpp"

namespace recording_testing {
namespace {

using namespace std::chrono_literals;
using testing_support::IcyBlock;
using testing_support::IcyServer;
using testing_support::IcyStream;

constexpr int kBytesPerSecond = 16000;  // a 128 kbit/s station

nlohmann::json start_args(const std::string& url, const fs::path& folder) {
  return {{"radioName", "Rádio Teste"}, {"streamUrl", url}, {"outputDir", folder.string()}};
}

// A station whose song changes at 10 s and at 20 s of its audio: a metadata block follows
// every second of audio and names the song of the second after it. It sends its title in
// every block, as many stations do, with quotes, accents and control characters.
IcyStream station_with_three_songs(const fs::path& dir) {
  make_tone_mp3(dir / "tom.mp3", 10, "128k");
  IcyStream stream;
  stream.audio = read_file(dir / "tom.mp3");
  stream.metaint = kBytesPerSecond;
  stream.bytes_per_second = kBytesPerSecond + 65;  // the audio's rate, metadata aside
  for (int block = 0; block < 60; ++block) {
    std::string title = block < 9    ? "Ana & \"Banda\" - Primeira"
                        : block < 19 ? "Zé – Canção d'água"
                                     : "Linha\tcom\x01"
                                       "controle - Terceira";
    stream.blocks.push_back(IcyBlock::text("StreamTitle='" + title + "';"));
  }
  return stream;
}

TEST(RecordedSongs, TitlesBecomeChaptersWithinTwoSecondsOfTheChangeAndASongIsCutOutByThem) {
  ScratchDir dir;
  IcyServer radio(station_with_three_songs(dir.path()));
  StdioProgram ondalume({{"ONDALUME_FFMPEG", ""}});
  auto started = ondalume.call(1, "start_recording", start_args(radio.url(), dir / "gravacoes"));
  ASSERT_TRUE(started.contains("ok")) << started;
  const std::string path = started["ok"];
  std::this_thread::sleep_for(30s);
  ASSERT_EQ(ondalume.call(2, "stop_recording", nlohmann::json::object())["ok"]["saved"], true);

  auto markers = ondalume.call(3, "get_recording_markers", {{"inputPath", path}})["ok"];
  ASSERT_EQ(markers.size(), 3u) << markers;
  EXPECT_EQ(markers[0]["startSeconds"], 0.0);
  EXPECT_NEAR(markers[1]["startSeconds"].get<double>(), 10, 2);
  EXPECT_NEAR(markers[2]["startSeconds"].get<double>(), 20, 2);
  EXPECT_EQ(markers[0]["artist"], "Ana & \"Banda\"");
  EXPECT_EQ(markers[1]["title"], "Canção d'água");
  EXPECT_EQ(markers[1]["raw"], "Zé – Canção d'água");
  EXPECT_EQ(markers[2]["raw"], "Linha com controle - Terceira");

  auto probed = probe_chapters(path);
  ASSERT_EQ(probed.chapters.size(), 3u);
  EXPECT_EQ(probed.chapters[1].title, "Zé – Canção d'água");
  EXPECT_DOUBLE_EQ(probed.chapters[1].start, markers[1]["startSeconds"].get<double>());
  EXPECT_EQ(probed.album, "Rádio Teste");
  EXPECT_EQ(probed.title, fs::path(path).stem().string());
  std::string stamp = probed.title.substr(probed.title.size() - 16);  // "2026-12-15 22-48"
  stamp[10] = 'T';
  stamp[13] = ':';
  EXPECT_EQ(probed.date, stamp);
  EXPECT_TRUE(decodes_cleanly(path));

  auto cut = ondalume.call(4, "trim_recording",
                           {{"inputPath", path},
                            {"startSeconds", markers[1]["startSeconds"]},
                            {"endSeconds", markers[2]["startSeconds"]},
                            {"songTitle", markers[1]["title"]}},
                           60s);
  ASSERT_TRUE(cut.contains("ok")) << cut;
  EXPECT_EQ(fs::path(cut["ok"].get<std::string>()).filename(),
            fs::path(path).stem().string() + " - Canção d'água.mp3");
  auto copy = probe_chapters(cut["ok"].get<std::string>());
  ASSERT_EQ(copy.chapters.size(), 1u);
  EXPECT_EQ(copy.chapters[0].start, 0);
  EXPECT_EQ(copy.chapters[0].title, "Zé – Canção d'água");

  auto elsewhere =
      ondalume.call(5, "get_recording_markers", {{"inputPath", (dir / "tom.mp3").string()}});
  EXPECT_TRUE(elsewhere.contains("err")) << "only recordings are read";
  EXPECT_EQ(ondalume.finish(), 0);
}

TEST(RecordedSongs, AStationWithoutTitlesGivesARecordingWithItsTagsAndNoMarkers) {
  ScratchDir dir;
  make_tone_mp3(dir / "tom.mp3", 4, "128k");
  Mp3StreamServer radio(read_file(dir / "tom.mp3"), 128);
  StdioProgram ondalume({{"ONDALUME_FFMPEG", ""}});
  auto started = ondalume.call(1, "start_recording", start_args(radio.url(), dir / "gravacoes"));
  ASSERT_TRUE(started.contains("ok")) << started;
  ASSERT_TRUE(radio.wait_until_sent(3));
  EXPECT_EQ(ondalume.finish(), 0);  // the program's clean exit finishes the recording

  const std::string path = started["ok"];
  auto probed = probe_chapters(path);
  EXPECT_TRUE(probed.chapters.empty());
  EXPECT_EQ(probed.album, "Rádio Teste");
  StdioProgram again({{"ONDALUME_FFMPEG", ""}});
  ASSERT_TRUE(again.call(1, "list_recordings", {{"outputDir", (dir / "gravacoes").string()}})
                  .contains("ok"));
  EXPECT_EQ(again.call(2, "get_recording_markers", {{"inputPath", path}})["ok"],
            nlohmann::json::array());
}

}  // namespace
}  // namespace recording_testing
