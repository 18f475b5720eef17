// Needs POSIX: the cover cache is placed through XDG_DATA_HOME (cover_fixture.hpp)

// `find_song_cover` on a cache miss: the search it sends, which releases it tries and in what
// order, and which cover answers it keeps.
#include <fstream>
#include <sstream>

#include "cover_fixture.hpp"
#include "lookups/song_cover.hpp"
#include "text/cover_key.hpp"

using namespace cover_testing;
using namespace std::chrono_literals;
using ondalume::CoverOptions;
using ondalume::find_song_cover;

namespace {

// These tests feed `find_song_cover` crafted search answers and read back what it asked the two
// loopback servers for. The archive answers 404 for ids it was not given, so a test without covers
// makes the lookup walk through its whole candidate list and reveals the order. The others supply
// cover replies and check which one ends up in the cache folder, under which extension, and that
// failed ones leave nothing there. An unusable cover is passed over and never turns the result
// into an error.
const std::string kArtist = "Banda Azul";
const std::string kTitle = "Canção do Mar";

// Undoes form encoding: "+" becomes a space and "%26" becomes "&". An encoded plus, "%2B", takes
// the second branch and stays a plus. A "%" with fewer than two characters after it is copied as
// it is.
std::string form_decode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // Skips the two hex digits; the loop's own step skips the "%".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The query parameters of a target, in the order sent, decoded.
std::vector<std::pair<std::string, std::string>> query_parameters(const std::string& target) {
  std::vector<std::pair<std::string, std::string>> out;
  std::stringstream query(target.substr(target.find('?') + 1));
  std::string pair;
  while (std::getline(query, pair, '&')) {
    auto eq = pair.find('=');
    // Names and values are decoded only after splitting, so an "&" or "=" escaped inside a value
    // does not cut it.
    out.emplace_back(form_decode(pair.substr(0, eq)), form_decode(pair.substr(eq + 1)));
  }
  return out;
}

// Reads in binary to compare exact bytes. A file that cannot be opened reads as an empty string.
std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

class CoverSearch : public CoverTest {};

TEST_F(CoverSearch, SendsTheRecordingQueryEscapedAndFormEncoded) {
  CoverServices services(search_answer(json::array()));
  auto result =
      find_song_cover("  Zé & Cia ", " Diga \"Oi\" \\ Agora\t", services.endpoints(), assets_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result.value().has_value());

  auto requests = services.search.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  // Checked undecoded, because `form_decode` would accept "%20" as well as "+" for a space.
  EXPECT_TRUE(request.target.starts_with(
      "/ws/2/recording/?query=recording%3A%22Diga+%5C%22Oi%5C%22+%5C%5C+Agora"))
      << request.target;
  using Params = std::vector<std::pair<std::string, std::string>>;
  // Two layers of escaping meet here. The query syntax first puts a backslash before each quote
  // and backslash of the title, then form encoding turns \" into %5C%22. An unescaped "&" in the
  // artist would show up as an extra parameter.
  EXPECT_EQ(query_parameters(request.target),
            (Params{{"query", "recording:\"Diga \\\"Oi\\\" \\\\ Agora\" AND artist:\"Zé & Cia\""},
                    {"fmt", "json"},
                    {"limit", "10"}}));
  // MusicBrainz asks clients to identify themselves with a name, a version and a contact; the
  // contact is the site endpoint.
  EXPECT_EQ(request.header("user-agent"), "OndalumeDesktop/0.2.2 (" + kSite + ")");
  EXPECT_TRUE(services.archive.requests().empty());
}

TEST_F(CoverSearch, TriesMatchingReleasesOnceEachBestRankFirst) {
  // The numbers at the line ends are ranks, lowest first. A release titled like the song gets 0 if
  // "Official", else 1; with another title an "Official" one gets 2 as "Single", else 3; the rest
  // get 4. Titles match regardless of case and punctuation but not of accents, while status and
  // type must match exactly, so "official" and "single" in lower case do not count. The first
  // three recordings are dropped whole: score too low, score not a number, other title.
  json answer = json::array({
      recording(89, kTitle, json::array({release("score-89", kTitle)})),
      recording("100", kTitle, json::array({release("score-as-text", kTitle)})),
      recording(100, "Outra Canção", json::array({release("other-song", kTitle)})),
      recording(95, "CANÇÃO-DO mar!",
                json::array({
                    release("bootleg", "Coletânea", "Bootleg"),                      // 4
                    release("album", "Album X", "Official", "Album"),                // 3
                    release("single", "Single X", "Official", "Single"),             // 2
                    release("promo", "canção do mar", "Promotion"),                  // 1
                    release("official", "Canção do Mar"),                            // 0
                    release("no-group", "Y"),                                        // 3
                    release("lower-single", "Cancao do Mar", "Official", "single"),  // 3
                    json{{"id", 5}, {"title", kTitle}, {"status", "Official"}},      // no usable id
                })),
      recording(100, kTitle,
                json::array({
                    release("bootleg", kTitle),                     // seen: stays 4
                    release("lower-official", kTitle, "official"),  // 1
                })),
  });
  CoverServices services(search_answer(answer));
  auto result = find_song_cover(kArtist, kTitle, services.endpoints(), assets_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result.value().has_value());
  // Within a rank the order of the answer is kept: "promo" before "lower-official". "bootleg"
  // would earn 1 from its second entry, but its first one counts. These eight just fit the cap on
  // tries, so a ninth release would fall off the end.
  EXPECT_EQ(services.asked_releases(),
            (std::vector<std::string>{"official", "promo", "lower-official", "single", "album",
                                      "no-group", "lower-single", "bootleg"}));
}

TEST_F(CoverSearch, TriesNoMoreThanEightReleases) {
  json releases = json::array();
  // All ten share rank 0, so the answer's order decides and r9 and r10 are left out.
  for (int i = 1; i <= 10; ++i) releases.push_back(release("r" + std::to_string(i), kTitle));
  CoverServices services(search_answer(json::array({recording(100, kTitle, releases)})));
  auto result = find_song_cover(kArtist, kTitle, services.endpoints(), assets_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result.value().has_value());
  EXPECT_EQ(services.asked_releases(),
            (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"}));
}

TEST_F(CoverSearch, PassesOverUnusableCoversToTheFirstGoodOne) {
  // Seven replies fail, each for its own reason, and the good one sits at the eighth and last
  // place tried. r3 shows that the content type is compared with its case, r6 is a single byte
  // over the size limit.
  std::map<std::string, CoverReply> covers = {
      {"r1", {.status = 404}},
      {"r2", {.content_type = "image/gif"}},
      {"r3", {.content_type = "IMAGE/JPEG"}},
      {"r4", {.content_type = std::nullopt}},
      {"r5", {.body = ""}},
      {"r6", {.body = std::string(ondalume::kCoverBodyLimit + 1, 'x')}},
      {"r7", {.stall_ms = 3000}},  // beyond the (shortened) time allowed per request
      {"r8", {.content_type = "image/png", .body = "PNG bytes"}},
  };
  json releases = json::array();
  for (int i = 1; i <= 8; ++i) releases.push_back(release("r" + std::to_string(i), kTitle));
  CoverServices services(search_answer(json::array({recording(100, kTitle, releases)})), covers);

  // The limit holds for each request, so the stalled r7 costs 400 ms and r8 still gets its turn. A
  // search that times out is an error instead.
  auto result = find_song_cover(kArtist, kTitle, services.endpoints(), assets_,
                                CoverOptions{.request_timeout = 400ms});
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_TRUE(result.value().has_value());
  const fs::path expected = cache_dir() / (ondalume::cover_key(kArtist, kTitle) + ".png");
  EXPECT_EQ(result.value()->file_path, expected.string());
  EXPECT_FALSE(result.value()->from_cache);
  EXPECT_EQ(file_text(expected), "PNG bytes");
  EXPECT_TRUE(assets_.allows(expected));
  EXPECT_EQ(services.asked_releases().size(), 8u);
  // The only file left is the cover itself, with no partial download beside it.
  EXPECT_EQ(cache_listing(), std::vector<std::string>{expected.filename().string()});
}

TEST_F(CoverSearch, StoresEachAcceptedImageTypeUnderItsExtension) {
  struct Case {
    std::string content_type;
    std::string body;
    std::string extension;
  };
  // Parameters after ";" and a space before it are ignored. The size limit is inclusive: a body of
  // exactly kCoverBodyLimit bytes is kept, one more is refused in the test above.
  const Case cases[] = {
      {"image/jpeg", "j", "jpg"},
      {"image/jpeg; charset=binary", "j", "jpg"},
      {"image/jpg", "j", "jpg"},
      {"image/png ;q=1", "p", "png"},
      {"image/webp", "w", "webp"},
      {"image/jpeg", std::string(ondalume::kCoverBodyLimit, 'x'), "jpg"},  // exactly at the limit
  };
  for (const auto& c : cases) {
    // Otherwise the jpg of the first case would answer the next ones from the cache.
    fs::remove_all(cache_dir());
    // A score of 90 is enough here, while 89 is dropped in the ranking test.
    CoverServices services(
        search_answer(json::array({recording(90, kTitle, json::array({release("r", kTitle)}))})),
        {{"r", {.content_type = c.content_type, .body = c.body}}});
    auto result = find_song_cover(kArtist, kTitle, services.endpoints(), assets_);
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_TRUE(result.value().has_value()) << c.content_type;
    EXPECT_EQ(fs::path(result.value()->file_path).filename(),
              ondalume::cover_key(kArtist, kTitle) + "." + c.extension)
        << c.content_type;
    EXPECT_EQ(file_text(result.value()->file_path).size(), c.body.size()) << c.content_type;
  }
}

TEST_F(CoverSearch, FailedDownloadsLeaveNoFileBehind) {
  const std::string key = ondalume::cover_key(kArtist, kTitle);
  // A folder where the cover file should go makes the final rename fail.
  fs::create_directories(cache_dir() / (key + ".png"));
  // "cut" breaks off in the middle of the body. "blocked" arrives complete and fails only when it
  // is moved into place, so both ends of the download are covered.
  std::map<std::string, CoverReply> covers = {
      {"cut",
       {.raw = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 5000\r\n\r\nonly a "
               "part"}},
      {"blocked", {.content_type = "image/png", .body = "PNG bytes"}},
  };
  CoverServices services(
      search_answer(json::array({recording(
          100, kTitle, json::array({release("cut", kTitle), release("blocked", kTitle)}))})),
      covers);
  auto result = find_song_cover(kArtist, kTitle, services.endpoints(), assets_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result.value().has_value()) << result.value()->file_path;
  // The folder named like a cached png was not taken for a hit, or no release would have been
  // asked for.
  EXPECT_EQ(services.asked_releases(), (std::vector<std::string>{"cut", "blocked"}));
  EXPECT_EQ(cache_listing(), std::vector<std::string>{key + ".png"});
  // Nothing was moved into the folder either.
  EXPECT_TRUE(fs::is_empty(cache_dir() / (key + ".png")));
}

TEST_F(CoverSearch, KeepsAReleaseIdInsideItsPathSegment) {
  CoverServices services(search_answer(
      json::array({recording(100, kTitle, json::array({release("../../etc/x?y#z", kTitle)}))})));
  auto result = find_song_cover(kArtist, kTitle, services.endpoints(), assets_);
  ASSERT_TRUE(result.ok()) << result.error();
  auto requests = services.archive.requests();
  ASSERT_EQ(requests.size(), 1u);
  // Left bare, "/" would add path segments, "?" would start a query and "#" would cut off
  // "/front-500". The dots are escaped as well, so the id cannot form a ".." segment.
  EXPECT_EQ(requests[0].target, "/release/%2E%2E%2F%2E%2E%2Fetc%2Fx%3Fy%23z/front-500");
}
