// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// Song markers kept in the MP3 as ID3 chapters: what FFmpeg's own reader sees in the file,
// what reading them back gives, and that the audio comes through byte for byte.
#include <gtest/gtest.h>

#include "recording/id3_chapters.hpp"
#include "recording/markers_fixture.hpp"
#include "recording/recording_fixture.hpp"

namespace recording_testing {
namespace {

using ondalume::ChapterTag;
using ondalume::read_chapter_tag;
using ondalume::song_marker;
using ondalume::write_chapter_tag;

// The bytes from the first MPEG frame on (the Xing frame included), past any ID3v2 tag.
std::string audio_bytes(const fs::path& path) {
  std::string bytes = read_file(path);
  size_t at = 0;
  // A file can hold several ID3v2 tags back to back, so the loop goes on until the bytes at `at`
  // no longer start one. A tag left in front would be compared as if it were audio.
  while (bytes.compare(at, 3, "ID3") == 0) {
    auto b = [&](size_t i) {
      // Through unsigned char first: a byte of 0x80 or more in a signed char would otherwise widen
      // to a huge size_t.
      return static_cast<size_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    // The tag's size is in bytes 6 to 9, seven bits in each, and leaves out the 10-byte header.
    // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so `at` moves on by 267.
    at += 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
  }
  return bytes.substr(at);
}

// The tests write these same markers into files of different lengths, and the length decides how
// many become chapters: all three in 10 s, two in 6 s, one in 4 s. The starts are whole
// milliseconds, the unit ID3 chapters use, so they can be compared exactly. The titles cover a
// hyphen, an en dash and no separator at all.
ChapterTag three_songs() {
  ChapterTag tag;
  tag.tags = {"Rádio Teste FM", "2026-12-15T22:48", "Rádio Teste FM - 2026-12-15 22-48"};
  tag.markers = {song_marker(0, "Artista Um - Canção \"Primeira\""),
                 song_marker(4.25, "Zé – D'Ávila"), song_marker(7.5, "Só o título")};
  return tag;
}

TEST(Chapters, FfprobeSeesOneChapterPerSongAndTheTagsWhileTheAudioStaysByteForByte) {
  ScratchDir dir;
  auto file = dir / "gravacao.mp3";
  make_tagged_mp3(file, 10);
  // Taken before the write, since write_chapter_tag changes the file in place.
  std::string audio_before = audio_bytes(file);

  ASSERT_TRUE(write_chapter_tag(file, three_songs()));

  auto probed = probe_chapters(file);
  ASSERT_EQ(probed.chapters.size(), 3u);
  EXPECT_DOUBLE_EQ(probed.chapters[0].start, 0);
  EXPECT_DOUBLE_EQ(probed.chapters[1].start, 4.25);
  EXPECT_DOUBLE_EQ(probed.chapters[2].start, 7.5);
  // A marker holds only a start; a chapter's end comes from the next marker's start.
  EXPECT_DOUBLE_EQ(probed.chapters[1].end, 7.5);
  EXPECT_NEAR(probed.chapters[2].end, 10, 0.05);  // the last song lasts to the end of the audio
  EXPECT_EQ(probed.chapters[0].title, "Artista Um - Canção \"Primeira\"");
  EXPECT_EQ(probed.chapters[1].title, "Zé – D'Ávila");
  EXPECT_EQ(probed.album, "Rádio Teste FM");
  EXPECT_EQ(probed.date, "2026-12-15T22:48");
  EXPECT_EQ(probed.title, "Rádio Teste FM - 2026-12-15 22-48");
  EXPECT_EQ(audio_bytes(file), audio_before);
  std::string report;
  EXPECT_TRUE(decodes_cleanly(file, &report)) << report;
  EXPECT_TRUE(read_file(file).find("TSSE") != std::string::npos) << "the encoder's frame is kept";

  // The program's own reader must agree with ffprobe, and also split each title into artist and
  // song. The en dash separates as the hyphen does; without a separator the whole text is the
  // title and the artist stays empty.
  auto read = read_chapter_tag(file);
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read.value().markers.size(), 3u);
  EXPECT_EQ(read.value().markers[1].artist, "Zé");
  EXPECT_EQ(read.value().markers[1].title, "D'Ávila");
  EXPECT_DOUBLE_EQ(read.value().markers[1].start_seconds, 4.25);
  EXPECT_EQ(read.value().markers[2].artist, "");
  EXPECT_EQ(read.value().markers[2].title, "Só o título");
  EXPECT_EQ(read.value().tags.album, "Rádio Teste FM");
}

TEST(Chapters, WritingAgainReplacesTheChaptersAndMarkersPastTheEndAreDropped) {
  ScratchDir dir;
  auto file = dir / "gravacao.mp3";
  make_tagged_mp3(file, 6);
  ASSERT_TRUE(write_chapter_tag(file, three_songs()));
  // The second tag has no album, so the empty album below shows that the first write's text went
  // away along with its chapters.
  ChapterTag again;
  again.markers = {song_marker(0, "A - Um"), song_marker(2, "B - Dois"),
                   song_marker(60, "C - Tarde")};
  ASSERT_TRUE(write_chapter_tag(file, again));

  auto probed = probe_chapters(file);
  ASSERT_EQ(probed.chapters.size(), 2u);
  EXPECT_EQ(probed.chapters[1].title, "B - Dois");
  EXPECT_NEAR(probed.chapters[1].end, 6, 0.05);
  EXPECT_EQ(probed.album, "");
  ASSERT_EQ(read_chapter_tag(file).value().markers.size(), 2u);
}

// A table of contents counts its entries in one byte, so 2,000 songs need tables of tables.
TEST(Chapters, TwoThousandSongsAllBecomeChaptersInOrder) {
  ScratchDir dir;
  auto file = dir / "longa.mp3";
  make_tagged_mp3(file, 30);
  ChapterTag tag;
  // The last song starts at 1999 * 0.015 = 29.985 s, just inside the 30 s of audio. A shorter file
  // or a wider step would lose markers past the end and break the count.
  for (int i = 0; i < 2000; ++i)
    tag.markers.push_back(song_marker(i * 0.015, "Música " + std::to_string(i)));
  ASSERT_TRUE(write_chapter_tag(file, tag));

  EXPECT_EQ(probe_chapters(file).chapters.size(), 2000u);
  auto read = read_chapter_tag(file).value().markers;
  ASSERT_EQ(read.size(), 2000u);
  // Sorted as text, "Música 999" would come last, so this name in last place shows the order is by
  // time.
  EXPECT_EQ(read[1999].raw, "Música 1999");
  EXPECT_TRUE(decodes_cleanly(file));
}

TEST(Chapters, ChaptersFfmpegWroteInEitherTagVersionAreRead) {
  // ID3v2.3 stores frame sizes as plain 32-bit numbers and ID3v2.4 with seven bits to a byte, so
  // the reader has to tell the versions apart.
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    ScratchDir dir;
    auto file = dir / "de_fora.mp3";
    make_mp3_with_ffmpeg_chapters(file, 5, {{0, "Um - Primeira"}, {2.5, "Dois - Ação"}}, version);
    auto read = read_chapter_tag(file);
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read.value().markers.size(), 2u);
    EXPECT_DOUBLE_EQ(read.value().markers[1].start_seconds, 2.5);
    EXPECT_EQ(read.value().markers[1].artist, "Dois");
    EXPECT_EQ(read.value().markers[1].title, "Ação");
  }
}

TEST(Chapters, FilesWithoutTagsOrCutShortStillTakeChaptersAndPlay) {
  ScratchDir dir;
  auto bare = dir / "sem_etiqueta.mp3";
  make_tone_mp3(bare, 4, "192k");
  // No tag at all is an empty list, not an error.
  EXPECT_TRUE(read_chapter_tag(bare).value().markers.empty());
  // A recording whose FFmpeg was killed ends in the middle of a frame.
  auto cut = dir / "interrompida.mp3";
  make_tagged_mp3(cut, 4);
  fs::resize_file(cut, fs::file_size(cut) - 300);
  for (const auto& file : {bare, cut}) {
    ASSERT_TRUE(write_chapter_tag(file, three_songs()));
    auto probed = probe_chapters(file);
    // The other two songs start at 4.25 s and 7.5 s, past the end of both files.
    EXPECT_EQ(probed.chapters.size(), 1u) << "only the first song starts within 4 s";
    EXPECT_NEAR(probed.chapters[0].end, 4, 0.1);
    EXPECT_EQ(probe(file).codec, "mp3");
  }
}

TEST(Chapters, AFailedWriteLeavesTheRecordingExactlyAsItWas) {
  ScratchDir dir;
  // The temporary file's name beside it would pass the file system's 255-byte limit.
  auto file = dir / (std::string(245, 'a') + ".mp3");
  make_tagged_mp3(file, 2);
  std::string before = read_file(file);

  auto written = write_chapter_tag(file, three_songs());
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().starts_with("Nao foi possivel gravar as marcacoes na gravacao: "))
      << written.error();
  EXPECT_EQ(read_file(file), before);
  // The recording is the only entry left: the failed write leaves no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(write_chapter_tag(dir / "nao_existe.mp3", three_songs()));
}

}  // namespace
}  // namespace recording_testing
