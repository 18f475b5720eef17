// Child processes as the recorder and the cutter start them, on Linux and on Windows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/process.hpp"

using namespace ondalume;

namespace {

ChildSpec child(std::vector<std::string> args) {
  ChildSpec spec;
  spec.program = PLATFORM_CHILD;
  spec.args = std::move(args);
  spec.error = ChildOutput::Capture;
  return spec;
}

}  // namespace

// Windows hands a child one command line that the child splits again: every argument must
// come out as it went in, whatever quotes, backslashes, spaces or letters it holds.
TEST(ChildProcess, ArgumentsArriveExactlyAsGiven) {
  const std::vector<std::string> args = {
      "",
      "simples",
      "com espaço",
      "aspas \"no meio\"",
      "\"",
      "barra no fim\\",
      "C:\\Pasta com espaço\\",
      "barras\\\\\"e aspas",
      "tab\tnova\nlinha",
      "Rádio Ação FM – ♫ 🎸",
      "http://127.0.0.1:8000/stream?a=1&b=2|x",
      "%PATH% ^ & < > !",
  };
  std::vector<std::string> given = {"arguments"};
  given.insert(given.end(), args.begin(), args.end());
  auto outcome = run_to_completion(child(given));
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome.value().exit_status, 0);
  EXPECT_EQ(nlohmann::json::parse(outcome.value().error_output), nlohmann::json(args));
}

// The recorder's stop request travels as "q" on FFmpeg's input pipe.
TEST(ChildProcess, TakesTheStopRequestOnItsInput) {
  auto spec = child({"until-q"});
  spec.input = ChildInput::Pipe;
  auto started = start_child(spec);
  ASSERT_TRUE(started) << started.error();
  ChildProcess& process = started.value();
  ASSERT_TRUE(process.write_input("q\n"));
  process.close_input();
  auto status = process.wait_for(std::chrono::seconds(20));
  ASSERT_TRUE(status && status.value()) << "the child did not end";
  EXPECT_EQ(*status.value(), 0);

  // Its input closed without a "q": it sees the end and says so.
  auto second = start_child(spec);
  ASSERT_TRUE(second);
  second.value().close_input();
  auto ended = second.value().wait();
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended.value(), 3);
}

TEST(ChildProcess, StartFailureCarriesTheSystemsText) {
  ChildSpec spec;
  spec.program = "ondalume-no-such-program-here";
  auto started = start_child(spec);
  ASSERT_FALSE(started);
  EXPECT_FALSE(started.error().empty());
  EXPECT_FALSE(run_to_completion(spec));
  EXPECT_FALSE(launch_detached(spec));
}
