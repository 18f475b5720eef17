// Input lines of `--stdio` through the real line loop, dispatcher and argument reading. The
// table has the program's command names, each reading its arguments in the same order as
// the program's own row (app/commands.cpp), but its handlers only echo what they read, so
// no input starts a recording, a download or FFmpeg. Every row runs synchronously here: the
// asynchronous rows differ only in the thread they run on.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "cli/stdio_mode.hpp"
#include "context/app_context.hpp"
#include "fuzz_check.hpp"

using namespace ondalume;
using nlohmann::json;

namespace {

Command echo(const char* name, std::function<json(const Args&)> read) {
  return {name, CommandMode::Sync,
          [read = std::move(read)](AppContext&, const Args& a) { return Reply::success(read(a)); }};
}

const CommandTable& table() {
  static const CommandTable commands({
      echo("start_recording",
           [](const Args& a) {
             auto radio_name = a.string("radioName");
             auto stream_url = a.string("streamUrl");
             return json{radio_name, stream_url, a.string("outputDir")};
           }),
      echo("stop_recording", [](const Args&) { return json(nullptr); }),
      echo("list_recordings", [](const Args& a) { return json(a.string("outputDir")); }),
      echo("delete_recording", [](const Args& a) { return json(a.string("inputPath")); }),
      echo("open_recordings_folder", [](const Args& a) { return json(a.string("outputDir")); }),
      echo("trim_recording",
           [](const Args& a) {
             auto input_path = a.string("inputPath");
             auto start_seconds = a.number("startSeconds");
             return json{input_path, start_seconds, a.number("endSeconds")};
           }),
      echo("mini_player_action",
           [](const Args& a) {
             auto action = a.string("action");
             auto value = a.optional_number("value");
             return json{action, value ? json(*value) : json(nullptr)};
           }),
      echo("get_metadata", [](const Args& a) { return json(a.string("streamUrl")); }),
      echo("get_top_songs", [](const Args&) { return json(nullptr); }),
      echo("find_song_cover",
           [](const Args& a) {
             auto artist = a.string("artist");
             return json{artist, a.string("title")};
           }),
  });
  return commands;
}

size_t calls_in(const std::string& input) {
  size_t calls = 0;
  std::istringstream lines(input);
  std::string line;
  while (std::getline(lines, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) ++calls;
  return calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AppContext app;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream in(input);
  std::ostringstream out;
  fuzz::require(run_stdio_mode(table(), app, in, out) == 0, "end of input ends the loop cleanly");

  size_t answers = 0;
  std::istringstream lines(out.str());
  std::string line;
  while (std::getline(lines, line)) {
    json answer = json::parse(line, nullptr, false);
    fuzz::require(answer.is_object() && answer.contains("id"),
                  "every answer is an object with an id");
    fuzz::require(answer.contains("ok") != answer.contains("err"),
                  "an answer is a result or an error");
    if (answer.contains("err")) fuzz::require(answer["err"].is_string(), "an error is a text");
    ++answers;
  }
  fuzz::require(answers == calls_in(input), "one answer line per call line");
  return 0;
}
