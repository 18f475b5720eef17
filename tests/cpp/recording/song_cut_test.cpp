// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// Cutting a song out of a recording: the copy's name carries the song's title, and the
// markers that fall within the cut come along, moved to the cut's start.
#include <gtest/gtest.h>

#include "recording/id3_chapters.hpp"
#include "recording/markers_fixture.hpp"
#include "recording/recording_fixture.hpp"
#include "recording/trimmer.hpp"

namespace recording_testing {
namespace {

using namespace ondalume;

std::vector<SongMarker> markers_at(std::initializer_list<double> starts) {
  std::vector<SongMarker> markers;
  for (double start : starts)
    markers.push_back(song_marker(start, "Música " + std::to_string(start)));
  return markers;
}

TEST(SongCut, TheMarkersWithinACutStartFromTheSongPlayingAtItsStart) {
  struct Case {
    double start, end;
    std::vector<double> expected;
  };
  const auto markers = markers_at({0, 10, 20});
  for (const auto& c : std::vector<Case>{{10, 20, {0}},         // one song, marker to marker
                                         {5, 15, {0, 5}},       // begins mid-song
                                         {20, 99, {0}},         // the last song, to the end
                                         {0, 30, {0, 10, 20}},  // the whole recording
                                         {12, 18, {0}}}) {      // inside one song
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    std::vector<double> starts;
    for (const auto& marker : markers_within(markers, c.start, c.end))
      starts.push_back(marker.start_seconds);
    EXPECT_EQ(starts, c.expected);
  }
  EXPECT_TRUE(markers_within({}, 0, 5).empty());
}

TEST(SongCut, ASongCutIsNamedAfterItAndKeepsItsMarkerAndTheStationTags) {
  ScratchDir dir;
  ScopedEnv variable("ONDALUME_FFMPEG", std::nullopt);
  const fs::path source = dir / "Rádio Teste - 2026-12-15 22-48.mp3";
  make_tagged_mp3(source, 9);
  ChapterTag tag;
  tag.tags = {"Rádio Teste", "2026-12-15T22:48", "Rádio Teste - 2026-12-15 22-48"};
  tag.markers = {song_marker(0, "A - Um"), song_marker(3, "AC/DC - Back: \"Live\"?"),
                 song_marker(6, "C - Três")};
  ASSERT_TRUE(write_chapter_tag(source, tag));

  auto first = trim_recording(source.string(), 3, 6, {}, "Back: \"Live\"?");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(fs::path(first.value()).filename(),
            "Rádio Teste - 2026-12-15 22-48 - Back_ _Live__.mp3");
  auto second = trim_recording(source.string(), 3, 6, {}, "Back: \"Live\"?");
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(fs::path(second.value()).filename(),
            "Rádio Teste - 2026-12-15 22-48 - Back_ _Live__ 2.mp3");

  auto probed = probe_chapters(first.value());
  ASSERT_EQ(probed.chapters.size(), 1u);
  EXPECT_DOUBLE_EQ(probed.chapters[0].start, 0);
  EXPECT_EQ(probed.chapters[0].title, "AC/DC - Back: \"Live\"?");
  EXPECT_NEAR(probed.duration, 3, 0.1);
  EXPECT_EQ(probed.album, "Rádio Teste");
  EXPECT_EQ(probed.date, "2026-12-15T22:48");
  EXPECT_EQ(probed.title, "Rádio Teste - 2026-12-15 22-48 - Back_ _Live__");
  EXPECT_TRUE(decodes_cleanly(first.value()));

  // A cut chosen by hand keeps the usual name and the songs it spans.
  auto by_hand = trim_recording(source.string(), 1.5, 4.5, {});
  ASSERT_TRUE(by_hand) << by_hand.error();
  EXPECT_EQ(fs::path(by_hand.value()).filename(), "Rádio Teste - 2026-12-15 22-48 - editado.mp3");
  auto kept = read_chapter_tag(by_hand.value()).value().markers;
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].raw, "A - Um");
  EXPECT_DOUBLE_EQ(kept[1].start_seconds, 1.5);
}

TEST(SongCut, TitlesThatMakeNoNameOrTooLongANameStillGiveAUsableFile) {
  ScratchDir dir;
  ScopedEnv variable("ONDALUME_FFMPEG", std::nullopt);
  const fs::path source = dir / "Radio.mp3";
  make_tone_mp3(source, 2, "192k");
  auto blank = trim_recording(source.string(), 0, 1, {}, " ... ");
  ASSERT_TRUE(blank) << blank.error();
  EXPECT_EQ(fs::path(blank.value()).filename(), "Radio - editado.mp3");

  std::string long_title;
  for (int i = 0; i < 100; ++i) long_title += "çã";  // two bytes each
  auto cut = trim_recording(source.string(), 0, 1, {}, long_title);
  ASSERT_TRUE(cut) << cut.error();
  std::string name = fs::path(cut.value()).filename().string();
  EXPECT_EQ(name, "Radio - " + long_title.substr(0, 120) + ".mp3");
}

}  // namespace
}  // namespace recording_testing
