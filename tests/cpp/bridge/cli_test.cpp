// The program's command-line bridges, `--call` and `--stdio`, run as a user would run them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/run_program.hpp"

using testing_support::run_ondalume;

namespace {
// Parses each output line on its own. A line that is not JSON, even a blank one, throws and so
// fails the calling test.
std::vector<nlohmann::json> json_lines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}
}  // namespace

TEST(CallMode, UnknownCommandPrintsTheErrorAsAJsonStringAndExits1) {
  auto run = run_ondalume({"--call", "Get_Metadata", "{}"});
  EXPECT_EQ(run.exit_code, 1);
  // The whole standard output must be one JSON value; extra text around it would make the parse
  // throw.
  EXPECT_EQ(nlohmann::json::parse(run.out), "comando Get_Metadata nao encontrado");
}

TEST(CallMode, ArgumentsThatAreNotJsonOrNestTooDeepAreRefused) {
  // The brackets balance, so this text is well-formed JSON and its depth is the only ground for
  // refusing it.
  const std::string deep = "{\"x\":" + std::string(60000, '[') + std::string(60000, ']') + "}";
  for (const std::string& args : {std::string("{nope"), deep}) {
    auto run = run_ondalume({"--call", "stop_recording", args});
    EXPECT_EQ(run.exit_code, 1) << run.err.substr(0, 300);
    EXPECT_TRUE(nlohmann::json::parse(run.out).is_string()) << run.out.substr(0, 100);
  }
}

TEST(StdioMode, ALineNestedTooDeepIsRefusedAndTheBridgeKeepsGoing) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // The deep value sits once in the id and once in the arguments. The plain third request shows
  // that the same process still reads and answers afterwards.
  auto run = run_ondalume({"--stdio"}, "{\"id\":" + deep +
                                           ",\"cmd\":\"stop_recording\"}\n"
                                           "{\"id\":2,\"cmd\":\"stop_recording\",\"args\":{\"x\":" +
                                           deep +
                                           "}}\n"
                                           "{\"id\":3,\"cmd\":\"stop_recording\"}\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  auto lines = json_lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out.substr(0, 200);
  // The second request has a readable id of 2, yet its answer carries null: a line nested too deep
  // is refused as a whole.
  for (int i : {0, 1})
    EXPECT_EQ(lines[i],
              (nlohmann::json{{"id", nullptr}, {"err", "pedido inválido: JSON aninhado demais"}}));
  EXPECT_EQ(lines[2], (nlohmann::json{{"id", 3}, {"ok", nullptr}}));
}

TEST(StdioMode, BadLinesGetAnErrorLineAndTheBridgeKeepsGoing) {
  auto run = run_ondalume({"--stdio"},
                          "not json\n"
                          "[1,2]\n"
                          "{\"id\":7}\n"
                          "{\"id\":8,\"cmd\":5}\n"
                          "\n"
                          "{\"id\":9,\"cmd\":\"nothing_here\",\"args\":{}}\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  auto lines = json_lines(run.out);
  // Six lines go in and five answers come out, because the blank line gets none; the last request
  // is therefore answered at index 4.
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_TRUE(lines[0]["id"].is_null());
  EXPECT_TRUE(lines[0]["err"].is_string());
  EXPECT_TRUE(lines[1]["err"].is_string());
  // An id that could be read comes back even when the command is missing or is not text, so the
  // caller can match the error to its request.
  EXPECT_EQ(lines[2]["id"], 7);
  EXPECT_TRUE(lines[2]["err"].is_string());
  EXPECT_EQ(lines[3]["id"], 8);
  EXPECT_EQ(lines[4], (nlohmann::json{{"id", 9}, {"err", "comando nothing_here nao encontrado"}}));
}

// Readers of the lines may match them as text, so members come in the documented order.
TEST(StdioMode, AnswersAndEventsWriteTheirMembersInTheDocumentedOrder) {
  // The requests put cmd and args before id, so the expected order cannot come from echoing the
  // input.
  auto run =
      run_ondalume({"--stdio"},
                   "{\"cmd\":\"nothing_here\",\"id\":1}\n"
                   "{\"args\":{\"action\":\"toggle\"},\"cmd\":\"mini_player_action\",\"id\":2}\n"
                   "{\"id\":3}\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Compared as raw text, since parsing into nlohmann::json would sort the members and hide their
  // order. The event raised by request 2 comes before that request's answer, and its omitted value
  // is written as null.
  EXPECT_EQ(run.out,
            "{\"id\":1,\"err\":\"comando nothing_here nao encontrado\"}\n"
            "{\"event\":\"mini-player-action\",\"target\":\"main\",\"payload\":{\"action\":"
            "\"toggle\",\"value\":null}}\n"
            "{\"id\":2,\"ok\":null}\n"
            "{\"id\":3,\"err\":\"pedido inválido: falta o campo cmd\"}\n");
}

TEST(CommandLine, UnknownOptionsAndUnreadableEndpointFilesStopTheProgram) {
  // Exit code 2 marks a program that could not start its work, apart from the 1 of a failed call.
  EXPECT_EQ(run_ondalume({"--bogus"}).exit_code, 2);
  EXPECT_EQ(run_ondalume({"--endpoints", "/nonexistent/endpoints.json", "--stdio"}).exit_code, 2);
}
