// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// The trimmer: a section of a recording saved as a new MP3 beside it.
#include "recording/trimmer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "recording/messages.hpp"
#include "recording/recording_fixture.hpp"
#include "recording/recordings_library.hpp"

using namespace ondalume;
using namespace recording_testing;
namespace text = ondalume::recording_messages;

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();

Result<std::string> trim(const fs::path& source, double start, double end) {
  return trim_recording(source.string(), start, end, {});
}
}  // namespace

TEST(Trimmer, StartsFfmpegWithTheCutArgumentsAndThreeDecimalTimes) {
  ScratchDir dir;
  ScopedEnv program("ONDALUME_FFMPEG",
                    write_stand_in(dir.path(), StandIn().creating_output()).string());
  write_file(dir / "Nova FM - 2024-05-01 14-05.mp3", "");
  const fs::path source = dir / "Nova FM - 2024-05-01 14-05.mp3";

  auto first = trim(source, 0, 0.25);
  ASSERT_TRUE(first) << first.error();
  auto second = trim(source, 12.5, 15.75);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(first.value(), (dir / "Nova FM - 2024-05-01 14-05 - editado.mp3").string());
  EXPECT_EQ(second.value(), (dir / "Nova FM - 2024-05-01 14-05 - editado 2.mp3").string());

  auto expected_args = [&](const char* start, const char* length, const std::string& output) {
    return std::vector<std::string>{"-hide_banner",  "-loglevel", "error", "-nostdin", "-i",
                                    source.string(), "-ss",       start,   "-t",       length,
                                    "-map",          "0:a:0",     "-vn",   "-c:a",     "libmp3lame",
                                    "-b:a",          "192k",      "-y",    output};
  };
  auto runs = logged_runs(dir.path());
  ASSERT_EQ(runs.size(), 2u);
  if (runs[0].back() != first.value()) std::swap(runs[0], runs[1]);
  EXPECT_EQ(runs[0], expected_args("0.000", "0.250", first.value()));
  EXPECT_EQ(runs[1], expected_args("12.500", "3.250", second.value()));
}

// The real FFmpeg cuts a generated tone.
TEST(Trimmer, CutsTheChosenSectionExactlyUnderFreeEditedNames) {
  ScratchDir dir;
  ScopedEnv variable("ONDALUME_FFMPEG", std::nullopt);
  const fs::path source = dir / "Tom.mp3";
  make_tone_mp3(source, 4);
  const std::string before = read_file(source);

  auto first = trim(source, 1.0, 2.5);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first.value(), (dir / "Tom - editado.mp3").string());
  auto cut = probe(first.value());
  EXPECT_EQ(cut.codec, "mp3");
  EXPECT_EQ(cut.bit_rate, 192000);
  EXPECT_FALSE(cut.has_video);
  EXPECT_NEAR(cut.duration, 1.5, 0.05);

  auto second = trim(source, 3.0, 100.0);  // beyond the end: FFmpeg stops at the end
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second.value(), (dir / "Tom - editado 2.mp3").string());
  EXPECT_NEAR(probe(second.value()).duration, probe(source).duration - 3.0, 0.05);

  EXPECT_EQ(trim(source, 0, 1).value(), (dir / "Tom - editado 3.mp3").string());
  ASSERT_TRUE(delete_recording(first.value()));
  EXPECT_EQ(trim(source, 0, 1).value(), (dir / "Tom - editado.mp3").string());
  EXPECT_EQ(trim(dir / "Tom - editado.mp3", 0, 0.5).value(),
            (dir / "Tom - editado - editado.mp3").string());
  EXPECT_EQ(read_file(source), before) << "the source is never touched";
}

TEST(Trimmer, BadRequestsGetTheirMessageAndStartNothing) {
  ScratchDir dir;
  ScopedEnv program("ONDALUME_FFMPEG",
                    write_stand_in(dir / "ffmpeg", StandIn().creating_output()).string());
  const fs::path good = dir / "Tom.mp3";
  write_file(good, "");
  write_file(dir / "Tom.wav", "");
  write_file(dir / ".mp3", "");
  write_file(dir / " \t.MP3", "");
  write_file(dir / "bad\xff.mp3", "");
  fs::create_directories(dir / "folder.mp3");

  struct Case {
    fs::path source;
    double start, end;
    const char* message;
  };
  const Case cases[] = {
      {good, 1, 1, text::kInvalidRange},
      {good, 2, 1, text::kInvalidRange},
      {good, -0.5, 1, text::kInvalidRange},
      {good, 0, kInfinity, text::kInvalidRange},
      {good, std::nan(""), 1, text::kInvalidRange},
      {dir / "missing.mp3", 0, 1, text::kNotAnMp3ToTrim},
      {dir / "folder.mp3", 0, 1, text::kNotAnMp3ToTrim},
      {dir / "Tom.wav", 0, 1, text::kNotAnMp3ToTrim},
      {dir / ".mp3", 0, 1, text::kInvalidStem},
      {dir / " \t.MP3", 0, 1, text::kInvalidStem},
      {dir / "bad\xff.mp3", 0, 1, text::kInvalidStem},
  };
  for (const auto& c : cases) {
    auto refused = trim(c.source, c.start, c.end);
    ASSERT_FALSE(refused) << c.source;
    EXPECT_EQ(refused.error(), c.message) << c.source << " " << c.start << " " << c.end;
  }
  // A bare file name has no folder to write into.
  char previous[4096];
  ASSERT_TRUE(getcwd(previous, sizeof previous));
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  auto bare = trim("Tom.mp3", 0, 1);
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(bare.error(), text::kNoSourceFolder);

  EXPECT_TRUE(logged_runs(dir / "ffmpeg").empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 7);
}

TEST(Trimmer, WhenAllNineThousandNineHundredNinetyNineNamesAreTakenNothingIsWritten) {
  ScratchDir dir;
  ScopedEnv program("ONDALUME_FFMPEG",
                    write_stand_in(dir / "ffmpeg", StandIn().creating_output()).string());
  write_file(dir / "x.mp3", "");
  write_file(dir / "x - editado.mp3", "");
  for (int i = 2; i <= 9999; ++i)
    write_file(dir / ("x - editado " + std::to_string(i) + ".mp3"), "");
  EXPECT_EQ(trim(dir / "x.mp3", 0, 1).error(), text::kNoFreeEditedName);
  EXPECT_TRUE(logged_runs(dir / "ffmpeg").empty());
}

TEST(Trimmer, AFailedCutReportsFfmpegsWordsAndRemovesOnlyItsOwnPartialFile) {
  ScratchDir dir;
  const fs::path source = dir / "Tom.mp3";
  write_file(source, "");
  write_file(dir / "Tom - editado.mp3", "an earlier cut");
  struct Case {
    StandIn behaviour;
    std::string message;
  };
  const Case cases[] = {
      {StandIn().creating_output().failing(1, "\n  Tom.mp3: Invalid data found\n "),
       "Nao foi possivel salvar o trecho editado: Tom.mp3: Invalid data found"},
      {StandIn().creating_output().failing(1), "Nao foi possivel salvar o trecho editado."},
      {StandIn().failing(2, "   "), "Nao foi possivel salvar o trecho editado."},
      {StandIn(), text::kEditorMadeNoFile},
  };
  for (const auto& c : cases) {
    ScratchDir tools;
    ScopedEnv program("ONDALUME_FFMPEG", write_stand_in(tools.path(), c.behaviour).string());
    auto failed = trim(source, 0, 1);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), c.message);
    EXPECT_EQ(logged_runs(tools.path()).size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "Tom - editado 2.mp3")) << c.message;
    EXPECT_EQ(read_file(dir / "Tom - editado.mp3"), "an earlier cut");
  }

  write_file(dir / "not-executable", "");
  ScopedEnv program("ONDALUME_FFMPEG", (dir / "not-executable").string());
  EXPECT_EQ(trim(source, 0, 1).error(), "Nao foi possivel iniciar o editor de audio em " +
                                            (dir / "not-executable").string() +
                                            ": Permission denied");
}

TEST(Trimmer, TheRealFfmpegsErrorTextReachesTheUserAndNoFileIsLeft) {
  ScratchDir dir;
  ScopedEnv variable("ONDALUME_FFMPEG", std::nullopt);
  write_file(dir / "Noise.mp3", std::string(4096, '\x55'));
  auto failed = trim(dir / "Noise.mp3", 0, 1);
  ASSERT_FALSE(failed);
  const std::string prefix = "Nao foi possivel salvar o trecho editado: ";
  EXPECT_EQ(failed.error().substr(0, prefix.size()), prefix);
  EXPECT_GT(failed.error().size(), prefix.size());
  EXPECT_FALSE(fs::exists(dir / "Noise - editado.mp3"));
}
