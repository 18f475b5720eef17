// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// Recording as a script does it: the program's `--stdio` bridge fed line by line.
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "recording/recording_fixture.hpp"
#include "support/run_program.hpp"

using namespace recording_testing;
using testing_support::run_program;

namespace {

nlohmann::json call(int id, const char* cmd, nlohmann::json args) {
  return {{"id", id}, {"cmd", cmd}, {"args", std::move(args)}};
}

// Feeds `first` to `ondalume --stdio`, waits until the radio has sent `seconds` of audio
// (however slowly the machine starts FFmpeg), feeds `then` and closes the input.
std::vector<nlohmann::json> run_session(const Mp3StreamServer& radio,
                                        const std::vector<nlohmann::json>& first, double seconds,
                                        const std::vector<nlohmann::json>& then) {
  auto lines = [](const std::vector<nlohmann::json>& calls) {
    std::string text;
    for (const auto& c : calls) text += c.dump() + "\n";
    return text;
  };
  ScratchDir gate;
  auto session = std::async(std::launch::async, [&] {
    return run_program(
        "/bin/sh",
        {"-c",
         "{ printf '%s' \"$1\"; while [ ! -e \"$2\" ]; do sleep 0.1; done; printf '%s' \"$3\"; } | "
         "\"$0\" --stdio",
         ONDALUME_BINARY, lines(first), (gate / "open").string(), lines(then)},
        "", {{"ONDALUME_FFMPEG", ""}});
  });
  EXPECT_TRUE(radio.wait_until_sent(seconds));
  write_file(gate / "open", "");
  auto run = session.get();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<nlohmann::json> answers;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) answers.push_back(nlohmann::json::parse(line));
  return answers;
}

}  // namespace

TEST(StdioRecording, AScriptStartsARecordingStopsItLaterAndListsTheFolder) {
  ScratchDir dir;
  make_tone_mp3(dir / "tone.mp3", 8);
  Mp3StreamServer radio(read_file(dir / "tone.mp3"), 128);
  const std::string folder = (dir / "rec").string();

  auto answers = run_session(
      radio,
      {call(1, "start_recording",
            {{"radioName", "Nova FM"}, {"streamUrl", radio.url()}, {"outputDir", folder}}),
       call(2, "start_recording",
            {{"radioName", "Nova FM"}, {"streamUrl", radio.url()}, {"outputDir", folder}})},
      3.0, {call(3, "stop_recording", {}), call(4, "list_recordings", {{"outputDir", folder}})});
  ASSERT_EQ(answers.size(), 4u);
  ASSERT_TRUE(answers[0].contains("ok")) << answers[0];
  const std::string path = answers[0]["ok"];
  EXPECT_EQ(answers[1],
            (nlohmann::json{{"id", 2}, {"err", "Ja existe uma gravacao em andamento."}}));
  EXPECT_EQ(answers[2], (nlohmann::json{{"id", 3}, {"ok", {{"path", path}, {"saved", true}}}}));
  ASSERT_EQ(answers[3]["ok"].size(), 1u);
  EXPECT_EQ(answers[3]["ok"][0]["path"], path);
  EXPECT_EQ(answers[3]["ok"][0]["size"], fs::file_size(path));
  // Everything the radio sent while the recording ran is in the file.
  EXPECT_NEAR(probe(path).duration, radio.seconds_sent(), 1.0);
}

TEST(StdioRecording, AtTheEndOfInputARunningRecordingIsFinishedCleanly) {
  ScratchDir dir;
  make_tone_mp3(dir / "tone.mp3", 8);
  Mp3StreamServer radio(read_file(dir / "tone.mp3"), 128);

  auto answers = run_session(radio,
                             {call(1, "start_recording",
                                   {{"radioName", "Nova FM"},
                                    {"streamUrl", radio.url()},
                                    {"outputDir", (dir / "rec").string()}})},
                             2.0, {});
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0].contains("ok")) << answers[0];
  auto file = probe(answers[0]["ok"].get<std::string>());
  ASSERT_TRUE(file.ok);
  EXPECT_EQ(file.codec, "mp3");
  EXPECT_EQ(file.bit_rate, 192000);
  EXPECT_NEAR(file.duration, radio.seconds_sent(), 1.0);
  EXPECT_GE(file.duration, 1.0);
}
