// Needs POSIX: getpid

// Results printed by `--call` list their members in the order their records are documented,
// not sorted by name, so whoever reads them as text sees the fields as the records list them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/build_settings.hpp"
#include "support/icy_server.hpp"
#include "support/run_program.hpp"
#include "support/test_server.hpp"
#include "text/cover_key.hpp"

namespace fs = std::filesystem;
using testing_support::Connection;
using testing_support::http_response;
using testing_support::IcyBlock;
using testing_support::IcyServer;
using testing_support::IcyStream;
using testing_support::Request;
using testing_support::run_ondalume;
using testing_support::TestServer;
using Keys = std::vector<std::string>;

namespace {

// Read back with an ordered type, which keeps the members as they were printed.
Keys keys_of(const nlohmann::ordered_json& object) {
  // The keys are gathered in iteration order, which for an ordered_json is the order of the
  // printed text. A plain nlohmann::json would hand them back sorted by name and hide a wrong
  // order.
  Keys keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Gives the commands local sources for everything they report: a recording on disk, a stream with
// a known title, a ranking service and a cover already in the cache. SetUp writes the files that
// lead the program to them, and call() runs it with those settings.
class ResultOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. The folder is cleared
    // first because an earlier run may have left one under the same id.
    scratch_ = fs::temp_directory_path() / ("ondalume-result-order-" + std::to_string(getpid()));
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ / "recordings");
    std::ofstream(scratch_ / "recordings" / "Radio Ordem - 2026-12-16 05-00.mp3") << "ID3";
    // The servers are members, so they exist before SetUp runs and the address is known here. The
    // unnamed stream closes at the end of the statement, so the file is complete before a program
    // reads it.
    std::ofstream(scratch_ / "endpoints.json")
        << nlohmann::json{{"api", ranking_.base_url()}}.dump();
    // A cover already in the cache is answered without asking any service.
    const fs::path covers =
        scratch_ / "data" / ondalume::build_settings::kIdentifier / "top-song-covers";
    // The "data" part has to match the XDG_DATA_HOME that call() passes, or the program would look
    // for its cache elsewhere.
    fs::create_directories(covers);
    std::ofstream(covers / (ondalume::cover_key("Artista", "Musica") + ".jpg")) << "\xFF\xD8\xFF";
  }
  void TearDown() override { fs::remove_all(scratch_); }

  nlohmann::ordered_json call(const std::string& name, const nlohmann::json& args) {
    auto run = run_ondalume(
        {"--endpoints", (scratch_ / "endpoints.json").string(), "--call", name, args.dump()}, "",
        {{"XDG_DATA_HOME", (scratch_ / "data").string()}});
    // A non-void function cannot use ASSERT, so a failed run is noted here and its output still
    // goes on to the parser.
    EXPECT_EQ(run.exit_code, 0) << name << ": " << run.out << run.err;
    // With exceptions turned off, unreadable output becomes a discarded value, which the test
    // checks before it looks inside.
    return nlohmann::ordered_json::parse(run.out, nullptr, false);
  }

  fs::path scratch_;
  IcyServer radio_{[] {
    IcyStream stream;
    stream.headers = {{"icy-name", "Radio Ordem"}};
    stream.metaint = 32;
    stream.blocks = {IcyBlock::text("StreamTitle='Artista - Musica';")};
    return stream;
  }()};
  // The answer differs in shape from the printed records: one name holds artist and title, and the
  // keys are in snake case. Passing it through unchanged would therefore not satisfy the expected
  // keys.
  TestServer ranking_{[](const Request&, Connection& c) {
    c.write(http_response(
        200,
        R"({"label":"Hoje","generated_at":"2026-12-16","total_plays":9,)"
        R"("items":[{"rank":1,"name":"Artista - Musica","plays":9,"history":{"d1":2}}]})",
        {{"Content-Type", "application/json"}}));
  }};
};

}  // namespace

TEST_F(ResultOrder, EachRecordListsItsMembersInItsDocumentedOrder) {
  using Record = std::function<nlohmann::ordered_json(const nlohmann::ordered_json&)>;
  auto whole = [](const nlohmann::ordered_json& result) { return result; };
  const struct {
    const char* command;
    nlohmann::json args;
    Record record;  // the record inside the result whose members are checked
    Keys keys;
  } cases[] = {
      {"get_metadata",
       {{"streamUrl", radio_.url()}},
       whole,
       {"artist", "title", "raw", "station", "available", "source"}},
      {"list_recordings",
       {{"outputDir", (scratch_ / "recordings").string()}},
       [](const nlohmann::ordered_json& list) { return list.at(0); },
       {"name", "path", "size", "modifiedAt"}},
      {"get_top_songs",
       nlohmann::json::object(),
       whole,
       {"label", "generatedAt", "totalPlays", "items"}},
      {"get_top_songs",
       nlohmann::json::object(),
       [](const nlohmann::ordered_json& ranking) { return ranking.at("items").at(0); },
       {"rank", "artist", "title", "plays", "previousRank"}},
      {"find_song_cover",
       {{"artist", "Artista"}, {"title", "Musica"}},
       whole,
       {"filePath", "fromCache"}},
  };
  for (const auto& c : cases) {
    // Every case starts its own run, so get_top_songs is called once for the ranking and once more
    // for its first item.
    const auto result = call(c.command, c.args);
    // This must stop the test, since taking a record out of a discarded value would throw.
    ASSERT_FALSE(result.is_discarded()) << c.command;
    EXPECT_EQ(keys_of(c.record(result)), c.keys) << c.command << ": " << result.dump();
  }
}
