// Input lines of `--stdio` through the real line loop, dispatcher and argument checks. The
// table has the program's rows (app/commands.cpp) with their declared arguments, but bodies
// that answer null, so no input starts a recording, a download or FFmpeg. Every row runs
// synchronously here: the asynchronous rows differ only in the thread they run on.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/commands.hpp"
#include "cli/stdio_mode.hpp"
#include "context/app_context.hpp"
#include "fuzz_check.hpp"

using namespace ondalume;
using nlohmann::json;

namespace {

const CommandTable& table() {
  static const CommandTable commands = [] {
    const CommandTable program = build_command_table();
    std::vector<Command> rows;
    for (const Command& row : program.commands())
      rows.push_back({row.name, CommandMode::Sync, row.args,
                      [](AppContext&, const Args&) { return Reply::success(nullptr); }});
    return CommandTable(std::move(rows));
  }();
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
