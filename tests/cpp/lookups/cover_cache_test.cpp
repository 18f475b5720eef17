// Needs POSIX: the cover cache is placed through XDG_DATA_HOME (cover_fixture.hpp)

// `find_song_cover` around the cover cache: arguments it refuses, cache hits without any
// network request, and the failures it reports.
#include <fstream>

#include "cover_fixture.hpp"
#include "lookups/song_cover.hpp"
#include "support/run_program.hpp"
#include "text/cover_key.hpp"

using namespace cover_testing;
using namespace std::chrono_literals;
using ondalume::CoverOptions;
using ondalume::find_song_cover;
namespace msg = ondalume::cover_messages;

namespace {

// Each test runs `find_song_cover` against loopback servers and a scratch cache folder, then
// checks the result, the requests the servers saw and the files on disk. A result has two layers:
// a failed one carries an error text, while a successful one may still hold no cover, which the
// command line prints as null. Cache hits are set up by writing files under the name that
// `cover_key` gives, or by letting a first call download one. The last test takes the same path
// through the built program.
const std::string kArtist = "Banda Azul";
const std::string kTitle = "Canção do Mar";

// The temporary stream is closed at the end of its statement, so the bytes are on disk before the
// caller starts a lookup.
void write_file(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Score and both titles fit kTitle, and the tests pair release "r" with a default CoverReply, a
// valid JPEG. A lookup that wrongly went to the network would therefore succeed and show up in the
// request counts.
std::string one_cover_answer() {
  return search_answer(json::array({recording(100, kTitle, json::array({release("r", kTitle)}))}));
}

}  // namespace

class CoverCache : public CoverTest {};

TEST_F(CoverCache, RefusesEmptyOrOverlongSongsWithoutDiskOrNetwork) {
  CoverServices services(one_cover_answer(), {{"r", {}}});
  struct Case {
    std::string artist;
    std::string title;
  };
  // Written as its two UTF-8 bytes to make the byte count plain: 2 + 239 = 241, one over the title
  // limit, which a count of letters would let through.
  const std::string c_cedilla = "\xC3\xA7";
  const Case cases[] = {
      {"   ", kTitle},
      {kArtist, "\t\u00a0"},
      {"", ""},
      {std::string(181, 'a'), kTitle},
      {kArtist, std::string(241, 't')},
      {kArtist, c_cedilla + std::string(239, 't')},  // 240 letters but 241 bytes
  };
  for (const auto& c : cases) {
    auto result = find_song_cover(c.artist, c.title, services.endpoints(), assets_);
    // A refused song is an answer without a cover, not an error.
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_FALSE(result.value().has_value()) << c.artist << " / " << c.title;
  }
  // This must come before the lookup at the limits below, which gets past the refusal and creates
  // the folder.
  EXPECT_FALSE(fs::exists(data_home_ / "br.com.ondalume.desktop"));
  EXPECT_EQ(services.request_count(), 0u);

  // The limits apply after trimming: 180 and 240 bytes are looked for.
  auto at_limits = find_song_cover("  " + std::string(180, 'a') + " ", std::string(240, 't') + "\n",
                                   services.endpoints(), assets_);
  ASSERT_TRUE(at_limits.ok()) << at_limits.error();
  // Before trimming, the artist has 183 bytes and the title 241, both too long. The count is 1
  // because the refused cases above sent nothing to this same server.
  EXPECT_EQ(services.search.requests().size(), 1u);
}

TEST_F(CoverCache, AnswersFromTheCacheInExtensionOrderWithoutNetwork) {
  struct Case {
    std::map<std::string, std::string> files;  // extension -> contents already cached
    std::string expected;                      // extension returned
  };
  const Case cases[] = {
      {{{"jpg", "J"}, {"png", "P"}, {"webp", "W"}}, "jpg"},
      {{{"jpg", ""}, {"png", "P"}}, "png"},  // an empty file is no cover
      {{{"webp", "W"}}, "webp"},
      {{{"jpg", ""}, {"png", ""}, {"webp", "W"}}, "webp"},
  };
  const std::string key = ondalume::cover_key(kArtist, kTitle);
  for (const auto& c : cases) {
    // Leftovers would change later cases: the "P" png of the second case would win over the webp
    // of the third.
    fs::remove_all(cache_dir());
    for (const auto& [extension, bytes] : c.files)
      write_file(cache_dir() / (key + "." + extension), bytes);
    CoverServices services(one_cover_answer(), {{"r", {}}});
    auto result = find_song_cover(kArtist, kTitle, services.endpoints(), assets_);
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_TRUE(result.value().has_value()) << c.expected;
    const fs::path expected = cache_dir() / (key + "." + c.expected);
    EXPECT_EQ(result.value()->file_path, expected.string());
    EXPECT_TRUE(result.value()->from_cache);
    // A hit must leave its file allowed in the asset scope, just as a download does.
    EXPECT_TRUE(assets_.allows(expected));
    EXPECT_EQ(services.request_count(), 0u) << c.expected;
  }
}

TEST_F(CoverCache, FindsADownloadedCoverAgainUnderAnotherSpelling) {
  CoverServices services(one_cover_answer(), {{"r", {}}});
  auto first = find_song_cover(kArtist, kTitle, services.endpoints(), assets_);
  ASSERT_TRUE(first.ok() && first.value()) << (first.ok() ? "null" : first.error());
  EXPECT_FALSE(first.value()->from_cache);
  // The key is spelled out here, while other tests compute it with `cover_key` and would follow a
  // change in it. A different key would leave covers already on users' disks unfound.
  EXPECT_EQ(fs::path(first.value()->file_path), cache_dir() / "21ebc82634c49289.jpg");

  // Letter case, including Ç and Ã, and the final "!" do not enter the key, so the search count
  // below stays at 1.
  auto again = find_song_cover("banda azul", "CANÇÃO DO MAR!", services.endpoints(), assets_);
  ASSERT_TRUE(again.ok() && again.value());
  EXPECT_TRUE(again.value()->from_cache);
  EXPECT_EQ(again.value()->file_path, first.value()->file_path);
  EXPECT_EQ(services.search.requests().size(), 1u);

  // Without the accents it is another song, so another search.
  ASSERT_TRUE(find_song_cover(kArtist, "Cancao do Mar", services.endpoints(), assets_).ok());
  EXPECT_EQ(services.search.requests().size(), 2u);
}

TEST_F(CoverCache, ReportsSearchFailuresAndAnswersNullForUselessAnswers) {
  struct Case {
    const char* what;
    TestServer::Handler search;
    // The whole error text when expected_detail is empty, otherwise only its start. Rows that
    // expect null do not use it.
    std::string expected_prefix;
    std::string expected_detail;  // "" for an exact match; "null" when the answer is null
  };
  // The inner lambda keeps its own copy of the body, because the server calls it long after this
  // parameter is gone.
  auto answering = [](std::string body) {
    return [body](const Request&, Connection& c) { c.write(http_response(200, body)); };
  };
  // The prefix tells the stage that failed: kSearchStatus for an HTTP error status, kSearch when
  // no final response arrived, kSearchData when the body could not be read or parsed. Valid JSON
  // of an unexpected shape, even 100000 arrays deep, is no error and gives null.
  const Case cases[] = {
      {"server error",
       [](const Request&, Connection& c) { c.write(http_response(500, "erro", {}, "Internal")); },
       std::string(msg::kSearchStatus) + "The requested URL returned error: 500", ""},
      {"never answers", [](const Request&, Connection& c) { c.pause_ms(5000); }, msg::kSearch,
       "timed out"},
      {"redirect loop",
       [](const Request& r, Connection& c) {
         // Each redirect leads back to the same target, so the client itself has to give up.
         c.write(http_response(307, "", {{"Location", r.target}}, "Again"));
       },
       msg::kSearch, "redirect"},
      {"truncated JSON", answering(R"({"recordings":[{"score":100)"), msg::kSearchData,
       "parse error"},
      {"not UTF-8", answering("{\"recordings\":[{\"title\":\"Can\xE7\xE3o\"}]}"), msg::kSearchData,
       "parse error"},
      {"number too large to hold", answering(R"({"recordings":[{"score":1e999}]})"),
       msg::kSearchData, "number overflow"},
      {"body cut short",
       [](const Request&, Connection& c) {
         // 900 bytes are promised and 5 sent. The headers did arrive, so this counts as a data
         // failure, not as a failed request.
         c.write("HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n{\"rec");
       },
       msg::kSearchData, "transfer closed"},
      {"no recordings", answering(R"({"count":0})"), "", "null"},
      {"recordings not a list", answering(R"({"recordings":{"0":{}}})"), "", "null"},
      {"deeply nested", answering(std::string(100000, '[') + std::string(100000, ']')), "", "null"},
  };
  for (const auto& c : cases) {
    TestServer search(c.search);
    ondalume::Endpoints endpoints = ondalume::default_endpoints();
    // Only the search address is replaced. A new row must not name a matching release, or the
    // lookup would go on to the default cover archive.
    endpoints.musicbrainz = search.base_url();
    // The 400 ms limit ends the row that pauses for 5000 ms early.
    auto result = find_song_cover(kArtist, kTitle, endpoints, assets_,
                                  CoverOptions{.request_timeout = 400ms});
    if (c.expected_detail == "null") {
      ASSERT_TRUE(result.ok()) << c.what << ": " << result.error();
      EXPECT_FALSE(result.value().has_value()) << c.what;
    } else if (c.expected_detail.empty()) {
      ASSERT_FALSE(result.ok()) << c.what;
      EXPECT_EQ(result.error(), c.expected_prefix) << c.what;
    } else {
      ASSERT_FALSE(result.ok()) << c.what;
      EXPECT_TRUE(result.error().starts_with(c.expected_prefix))
          << c.what << ": " << result.error();
      EXPECT_NE(result.error().find(c.expected_detail), std::string::npos)
          << c.what << ": " << result.error();
    }
  }
  // No row may leave a file. A cache folder that does not exist also lists as empty.
  EXPECT_TRUE(cache_listing().empty());
}

TEST_F(CoverCache, ReportsACacheFolderThatCannotBeMade) {
  CoverServices services(one_cover_answer(), {{"r", {}}});
  // A regular file in the middle of the path makes creating the folder fail even for root, which a
  // permission change would not.
  write_file(data_home_ / "blocker", "a file where the data folder should be");
  ::setenv("XDG_DATA_HOME", (data_home_ / "blocker").c_str(), 1);
  auto result = find_song_cover(kArtist, kTitle, services.endpoints(), assets_);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with(msg::kCreate)) << result.error();
  // Longer than the fixed message, so a reason must follow it.
  EXPECT_GT(result.error().size(), std::string(msg::kCreate).size());
  // The folder is made before the search, so this failure costs no request.
  EXPECT_EQ(services.request_count(), 0u);
}

TEST_F(CoverCache, ReportsAUserDataFolderThatIsNoAbsolutePath) {
  CoverServices services(one_cover_answer(), {{"r", {}}});
  const char* home = std::getenv("HOME");
  // Copied at once, since changing HOME may invalidate the pointer that getenv returned.
  const std::string saved_home = home ? home : "";
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "relative/home", 1);
  // HOME is put back before the first ASSERT, because a fatal assertion leaves the test early and
  // TearDown does not touch HOME.
  auto result = find_song_cover(kArtist, kTitle, services.endpoints(), assets_);
  ::setenv("HOME", saved_home.c_str(), 1);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with(msg::kLocate)) << result.error();
  // A relative path would have been created under the working directory.
  EXPECT_FALSE(fs::exists("relative"));
  EXPECT_EQ(services.request_count(), 0u);
}

TEST_F(CoverCache, AnswersThroughTheCommandTable) {
  const std::string key = ondalume::cover_key(kArtist, kTitle);
  write_file(cache_dir() / (key + ".png"), "P");
  // Points the program at the scratch data home, where it finds the png and needs no search.
  const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", data_home_.string()}};
  struct Case {
    std::string args;
    int exit_code;
    std::string output;
  };
  const Case cases[] = {
      {R"({"artist":"Banda Azul","title":"Canção do Mar"})", 0,
       json{{"filePath", (cache_dir() / (key + ".png")).string()}, {"fromCache", true}}.dump()},
      {R"({"artist":" ","title":"Canção do Mar"})", 0, "null"},
  };
  for (const auto& c : cases) {
    auto run = testing_support::run_ondalume({"--call", "find_song_cover", c.args}, "", env);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args << run.err;
    // Both sides are parsed, so key order and spacing do not matter.
    EXPECT_EQ(json::parse(run.out), json::parse(c.output)) << c.args;
  }
  auto missing_title =
      testing_support::run_ondalume({"--call", "find_song_cover", R"({"artist":"A"})"}, "", env);
  // A blank artist gives null and exit code 0, but an absent argument is an error: exit code 1,
  // with the message on standard output.
  EXPECT_EQ(missing_title.exit_code, 1);
  EXPECT_NE(missing_title.out.find("title"), std::string::npos) << missing_title.out;
}
