// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// The recording commands as the bridge calls them: keys read in table order, nothing run
// on a bad argument.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "recording/recording_fixture.hpp"
#include "support/run_program.hpp"

using namespace recording_testing;
using testing_support::run_ondalume;

TEST(RecordingCommands, TheFirstBadKeyInTableOrderIsNamedAndNothingStarts) {
  ScratchDir dir;
  const fs::path program = write_stand_in(dir / "ffmpeg", StandIn().creating_output());
  write_file(dir / "Tom.mp3", "");
  const std::string tom = (dir / "Tom.mp3").string();
  struct Case {
    const char* command;
    nlohmann::json args;
    const char* named_key;
  };
  // The key named is the first bad one, even when later ones are bad too: with streamUrl 5,
  // outputDir is also missing, yet the error must name streamUrl. A missing key, a wrong type, a
  // number given as text and a null all count as bad.
  const Case cases[] = {
      {"start_recording", nlohmann::json::object(), "radioName"},
      {"start_recording", {{"radioName", "R"}, {"streamUrl", 5}}, "streamUrl"},
      {"start_recording", {{"radioName", "R"}, {"streamUrl", "http://127.0.0.1:9/"}}, "outputDir"},
      {"trim_recording",
       {{"inputPath", tom}, {"startSeconds", "1"}, {"endSeconds", 2}},
       "startSeconds"},
      {"trim_recording", {{"inputPath", tom}, {"startSeconds", 1}}, "endSeconds"},
      {"list_recordings", {{"outputDir", nullptr}}, "outputDir"},
      {"delete_recording", {{"path", tom}}, "inputPath"},
      {"open_recordings_folder", nlohmann::json::object(), "outputDir"},
  };
  for (const auto& c : cases) {
    auto run =
        run_ondalume({"--call", c.command, c.args.dump()}, "",
                     {{"ONDALUME_FFMPEG", program.string()}, {"PATH", (dir / "none").string()}});
    // The failure shows twice: in exit status 1 and as a JSON string on standard output.
    EXPECT_EQ(run.exit_code, 1) << c.command << c.args;
    std::string error = nlohmann::json::parse(run.out).get<std::string>();
    EXPECT_NE(error.find(std::string("`") + c.named_key + "`"), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("`") + c.command + "`"), std::string::npos) << error;
  }
  EXPECT_TRUE(logged_runs(dir / "ffmpeg").empty());
  // The delete_recording row gives a real file under the wrong key, and the file must survive it.
  EXPECT_TRUE(fs::exists(dir / "Tom.mp3"));
}

TEST(RecordingCommands, StopNeedsNoArgumentsAtAll) {
  // Each call is a new process with no recording to stop, which still counts as success; null and
  // unknown keys are accepted.
  for (const char* args : {"{}", "null", R"({"anything":1})"}) {
    auto run = run_ondalume({"--call", "stop_recording", args});
    EXPECT_EQ(run.exit_code, 0) << args;
    EXPECT_EQ(run.out, "null\n");
  }
}
