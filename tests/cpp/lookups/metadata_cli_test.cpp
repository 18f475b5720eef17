// get_metadata through the built program's --call and --stdio bridges.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/icy_server.hpp"
#include "support/run_program.hpp"

using testing_support::IcyBlock;
using testing_support::IcyServer;
using testing_support::IcyStream;
using testing_support::run_ondalume;
using json = nlohmann::json;

namespace {
// Runs the built program against a loopback radio stream and checks how its two bridges report
// results and errors. With --call, one command gives one JSON value and an exit code; with
// --stdio, each input line gets an answer tagged with its id, holding "ok" or "err". Both tests
// share this stream and the error texts below, so the two bridges must word the same mistake
// alike.
IcyStream titled_stream() {
  IcyStream stream;
  stream.status_line = "ICY 200 OK";
  stream.headers = {{"icy-name", "Radio Linha"}};
  stream.metaint = 64;
  stream.blocks = {IcyBlock::text("StreamTitle='Artista - Musica';")};
  return stream;
}

const std::string kMissingUrl =
    "argumento invalido `streamUrl` do comando `get_metadata`: campo ausente, esperado texto";
const std::string kNumberUrl =
    "argumento invalido `streamUrl` do comando `get_metadata`: tipo invalido numero, esperado "
    "texto";
}  // namespace

TEST(GetMetadataCall, PrintsTheResultOrTheErrorText) {
  IcyServer server(titled_stream());
  struct Case {
    json args;
    int exit_code;
    json out;
  };
  // Errors are printed as a JSON string with exit code 1. An unknown argument is ignored.
  const Case cases[] = {
      {{{"streamUrl", server.url()}, {"ignored", true}},
       0,
       {{"artist", "Artista"},
        {"title", "Musica"},
        {"raw", "Artista - Musica"},
        {"station", "Radio Linha"},
        {"available", true},
        {"source", "icy"}}},
      {json::object(), 1, kMissingUrl},
      {{{"streamUrl", 5}}, 1, kNumberUrl},
      {{{"streamUrl", "radio.example/stream"}},
       1,
       "O stream precisa usar um endereco http ou https."},
  };
  for (const auto& c : cases) {
    auto run = run_ondalume({"--call", "get_metadata", c.args.dump()});
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args << run.err;
    EXPECT_EQ(json::parse(run.out), c.out) << c.args;
  }
  // Only the first row connects; the others are refused before any request.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(GetMetadataStdio, AnswersEachLineByItsId) {
  IcyServer server(titled_stream());
  auto run = run_ondalume({"--stdio"},
                          "{\"id\":1,\"cmd\":\"get_metadata\",\"args\":{}}\n"
                          "{\"id\":2,\"cmd\":\"get_metadata\",\"args\":{\"streamUrl\":null}}\n"
                          "{\"id\":3,\"cmd\":\"get_metadata\",\"args\":{\"streamUrl\":5}}\n"
                          "{\"id\":4,\"cmd\":\"get_metadata\",\"args\":{\"streamUrl\":\"" +
                              server.url() +
                              "\"}}\n"
                              "{\"id\":5,\"cmd\":\"get_metadata\"}\n");
  // Failed commands do not change the exit code here, unlike with --call.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::map<int, json> answers;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    json answer = json::parse(line);
    // Stored by id, so the order of the answers does not matter.
    answers[answer["id"].get<int>()] = answer;
  }
  // Checked first, because looking up a missing id below would insert an empty answer.
  ASSERT_EQ(answers.size(), 5u) << run.out;
  EXPECT_EQ(answers[1]["err"], kMissingUrl);
  // An explicit null is a wrong type, not a missing field.
  EXPECT_EQ(answers[2]["err"],
            "argumento invalido `streamUrl` do comando `get_metadata`: tipo invalido null, "
            "esperado texto");
  EXPECT_EQ(answers[3]["err"], kNumberUrl);
  EXPECT_EQ(answers[4]["ok"]["title"], "Musica");
  // Leaving out "args" counts as passing an empty object.
  EXPECT_EQ(answers[5]["err"], kMissingUrl);
}
