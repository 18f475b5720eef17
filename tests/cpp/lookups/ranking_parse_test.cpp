// How a received ranking document becomes the ranking the UI shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lookups/daily_ranking.hpp"

using namespace ondalume;
using json = OrderedJson;  // results keep their documented member order
namespace msg = ranking_messages;

namespace {

// JSON texts go straight to parse_ranking, with no server involved. The tests of single entries
// and of the window build a document with document_with_items, read it back with parsed_items and
// often reduce it to ranks with ranks_of; the others look at the result or the error itself.
// Refusals come in stages: text that cannot be parsed gives kInvalid with the parser's words, a
// document without an items array gives kNoList, and an array whose first twenty entries hold
// nothing usable gives kNoUsable.
std::string document_with_items(const std::string& items) {
  return R"({"items":[)" + items + "]}";
}

// The items of a successful parse, as the UI receives them.
json parsed_items(const std::string& body) {
  auto ranking = parse_ranking(body);
  // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. The error
  // is read only when there is one.
  EXPECT_TRUE(ranking.ok()) << (ranking.ok() ? "" : ranking.error());
  // After a failure the caller gets a null value, which ranks_of turns into an empty list, so the
  // comparison fails without reading a missing result.
  return ranking.ok() ? json(ranking.value())["items"] : json();
}

// Usable entries ranked `from`..`to`, named "Artista N - Musica".
std::string entries(int from, int to) {
  std::string out;
  // Both ends are included: entries(3, 22) gives 20 entries. The comma goes before each entry but
  // the first, so the text can follow another list that ends in a comma.
  for (int rank = from; rank <= to; ++rank) {
    if (!out.empty()) out += ",";
    out += R"({"rank":)" + std::to_string(rank) + R"(,"name":"Artista )" + std::to_string(rank) +
           R"( - Musica"})";
  }
  return out;
}

std::vector<uint64_t> ranks_of(const json& items) {
  std::vector<uint64_t> ranks;
  for (const auto& item : items) ranks.push_back(item["rank"].get<uint64_t>());
  return ranks;
}

}  // namespace

TEST(RankingParse, ConvertsEachUsableEntry) {
  struct Case {
    const char* entry;
    const char* expected;  // the TopSongItem as JSON
  };
  // The name is split at the first hyphen or en dash with spaces around it, so "Ana-Maria" stays
  // in one piece and, with no artist, becomes the title. previousRank comes from history.d1: it is
  // null when that is absent or unusable, while a 0 is kept as 0. The last entry holds 2^64 - 1,
  // which has to pass through without rounding.
  const Case cases[] = {
      {R"({"rank":1,"name":"Artista - Musica","plays":7,"history":{"d1":4}})",
       R"({"rank":1,"artist":"Artista","title":"Musica","plays":7,"previousRank":4})"},
      {R"({"rank":2,"name":"  Artista \u2013 Musica  "})",
       R"({"rank":2,"artist":"Artista","title":"Musica","plays":0,"previousRank":null})"},
      {R"({"rank":3,"name":"\u00a0Ana-Maria Sem Separador\u2003"})",
       R"({"rank":3,"artist":"","title":"Ana-Maria Sem Separador","plays":0,"previousRank":null})"},
      {R"({"rank":4,"name":"A - B - C","history":{"d1":null}})",
       R"({"rank":4,"artist":"A","title":"B - C","plays":0,"previousRank":null})"},
      // Only digits-only numbers count; anything else is as good as absent.
      {R"({"rank":5,"name":"A - B","plays":3.0,"history":{"d1":1e2}})",
       R"({"rank":5,"artist":"A","title":"B","plays":0,"previousRank":null})"},
      {R"({"rank":6,"name":"A - B","plays":-1,"history":{"d1":-1}})",
       R"({"rank":6,"artist":"A","title":"B","plays":0,"previousRank":null})"},
      {R"({"rank":7,"name":"A - B","plays":"9","history":{"d1":"2"}})",
       R"({"rank":7,"artist":"A","title":"B","plays":0,"previousRank":null})"},
      {R"({"rank":8,"name":"A - B","history":[1]})",
       R"({"rank":8,"artist":"A","title":"B","plays":0,"previousRank":null})"},
      {R"({"rank":18446744073709551615,"name":"A - B","plays":18446744073709551615,"history":{"d1":0}})",
       R"({"rank":18446744073709551615,"artist":"A","title":"B","plays":18446744073709551615,"previousRank":0})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parsed_items(document_with_items(c.entry)), json::array({json::parse(c.expected)}))
        << c.entry;
}

TEST(RankingParse, DropsUnusableEntriesSilently) {
  // A bad plays or history costs only that field, but a bad rank or name drops the entry. The form
  // of the number decides and not its value: 3.0, 1e2 and -0 are all refused as ranks.
  // 18446744073709551616 is 2^64, one more than the largest rank accepted.
  const char* unusable[] = {
      R"({"rank":3.0,"name":"A - B"})",
      R"({"rank":1e2,"name":"A - B"})",
      R"({"rank":-1,"name":"A - B"})",
      R"({"rank":-0,"name":"A - B"})",
      R"({"rank":"1","name":"A - B"})",
      R"({"name":"A - B"})",
      R"({"rank":18446744073709551616,"name":"A - B"})",
      R"({"rank":1,"name":"   "})",
      R"({"rank":1,"name":"\u2003\u00a0"})",
      R"({"rank":1})",
      R"({"rank":1,"name":5})",
      R"("A - B")",
      R"(null)",
  };
  for (const char* entry : unusable) {
    // The good entry of rank 9 keeps the document usable; with the bad one alone the parse would
    // fail with kNoUsable and not show which entry was dropped.
    std::string body =
        document_with_items(std::string(entry) + R"(,{"rank":9,"name":"Fica - Aqui"})");
    EXPECT_EQ(ranks_of(parsed_items(body)), std::vector<uint64_t>{9}) << entry;
  }
}

TEST(RankingParse, KeepsAWindowOfTheFirstTwentyEntriesAsSent) {
  EXPECT_EQ(ranks_of(parsed_items(document_with_items(entries(1, 50)))).size(), 20u);

  // Entries 1 and 2 lack a name: entries 21 and 22 must not move up into the window.
  std::string body = document_with_items(R"({"rank":1},{"rank":2},)" + entries(3, 22));
  // The body has 22 entries and the window covers the first 20, of which two are unusable. That
  // leaves ranks 3 to 20, so 18 songs and not 20.
  std::vector<uint64_t> expected;
  for (uint64_t rank = 3; rank <= 20; ++rank) expected.push_back(rank);
  EXPECT_EQ(ranks_of(parsed_items(body)), expected);

  // Ranks are passed on as sent, not renumbered.
  EXPECT_EQ(ranks_of(parsed_items(
                document_with_items(R"({"rank":7,"name":"A - B"},{"rank":3,"name":"C - D"})"))),
            (std::vector<uint64_t>{7, 3}));
}

TEST(RankingParse, ReadsTheCaptionsAndFallsBackToEmptyValues) {
  // The unknown member "extra" is ignored, and generated_at and total_plays come out as
  // generatedAt and totalPlays.
  auto full = parse_ranking(R"({"label":"Hoje","generated_at":"2024-05-01T10:00:00-03:00",
                                "total_plays":1234,"extra":true,"items":[{"rank":1,"name":"A - B"}]})");
  ASSERT_TRUE(full.ok());
  json out = full.value();
  EXPECT_EQ(out["label"], "Hoje");
  EXPECT_EQ(out["generatedAt"], "2024-05-01T10:00:00-03:00");
  EXPECT_EQ(out["totalPlays"], 1234u);

  // A caption of the wrong type counts as missing and does not fail the document. 1.5e3 equals
  // 1500, but it is not written in digits only, so the total is 0.
  for (
      const char* document :
      {R"({"items":[{"rank":1,"name":"A - B"}]})",
       R"({"label":5,"generated_at":null,"total_plays":1.5e3,"items":[{"rank":1,"name":"A - B"}]})",
       R"({"label":[],"generated_at":{},"total_plays":-3,"items":[{"rank":1,"name":"A - B"}]})"}) {
    auto bare = parse_ranking(document);
    ASSERT_TRUE(bare.ok()) << document;
    json value = bare.value();
    EXPECT_EQ(value["label"], "") << document;
    EXPECT_EQ(value["generatedAt"], "") << document;
    EXPECT_EQ(value["totalPlays"], 0u) << document;
  }
}

TEST(RankingParse, RefusesDocumentsWithoutUsableSongs) {
  struct Case {
    std::string body;
    std::string message;
  };
  // Valid JSON nested 100000 deep: it has to get through the parser and be refused only for having
  // no list, so the depth itself must not bring the program down.
  const std::string deep_valid = std::string(100000, '[') + std::string(100000, ']');
  std::string twenty_unusable;  // so the usable 21st entry lies outside the window
  // Each entry ends in a comma, so that the usable one can be appended directly.
  for (int i = 0; i < 20; ++i) twenty_unusable += R"({"rank":1},)";
  // In the second case items is an object and not an array, so it does not count as a list
  // although a usable entry sits inside it.
  const Case cases[] = {
      {R"([{"rank":1,"name":"A - B"}])", msg::kNoList},
      {R"({"items":{"0":{"rank":1,"name":"A - B"}}})", msg::kNoList},
      {R"({"musicas":[]})", msg::kNoList},
      {R"("items")", msg::kNoList},
      {deep_valid, msg::kNoList},
      {R"({"items":[]})", msg::kNoUsable},
      {R"({"items":[{"rank":-1,"name":"A - B"},{"rank":2,"name":" "}]})", msg::kNoUsable},
      {document_with_items(twenty_unusable + R"({"rank":21,"name":"A - B"})"), msg::kNoUsable},
  };
  for (const auto& c : cases) {
    auto result = parse_ranking(c.body);
    // Cutting the body to 80 characters keeps a failure message readable for the 200000-character
    // document.
    ASSERT_FALSE(result.ok()) << c.body.substr(0, 80);
    EXPECT_EQ(result.error(), c.message) << c.body.substr(0, 80);
  }
}

TEST(RankingParse, ReportsANumberTooLargeToHoldAsAnInvalidDocument) {
  // 1e999 does not fit a double, and nlohmann::json reports that as an out-of-range error, a
  // different exception type from its parse errors. It stops the whole parse, so the document is
  // refused even though a bad plays value otherwise only counts as 0.
  auto result = parse_ranking(R"({"items":[{"rank":1,"name":"A - B","plays":1e999}]})");
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with(msg::kInvalid)) << result.error();
  EXPECT_NE(result.error().find("number overflow"), std::string::npos) << result.error();
}

TEST(RankingParse, ReportsMalformedJsonWithTheParserText) {
  // An empty body is malformed JSON and not a document without a list. The stray windows-1252 byte
  // is refused too; a ranking has no fallback encoding.
  const std::string cases[] = {
      R"({"items":[{"rank":1,"name":"A - B"})",               // truncated
      std::string(100000, '['),                               // nested deep, never closed
      "{\"items\":[{\"rank\":1,\"name\":\"Jos\xE9 - B\"}]}",  // windows-1252 byte, not UTF-8
      "",
  };
  for (const auto& body : cases) {
    auto result = parse_ranking(body);
    ASSERT_FALSE(result.ok()) << body.substr(0, 80);
    // The prefix says what kind of failure it was, and the parser's own text has to follow it.
    EXPECT_TRUE(result.error().starts_with(msg::kInvalid)) << result.error();
    EXPECT_NE(result.error().find("parse error"), std::string::npos) << result.error();
  }
}
