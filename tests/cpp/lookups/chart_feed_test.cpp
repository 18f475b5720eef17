// How a received public chart (Apple's most-played feed, JSON form) becomes the songs of the
// ranking: the recorded Brazilian chart, the entries that are dropped, the documents that are
// refused, and where the chart's pictures are looked for.
#include "lookups/chart_feed.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chart_fixture.hpp"

using namespace ondalume;
using chart_testing::recorded_chart;
using nlohmann::json;
namespace msg = ranking_messages;

namespace {

// Wraps the entries in the outer layers the parser looks for: an object "feed" with an array
// "results".
std::string chart_with(const json& results) {
  return json{{"feed", {{"title", "Top Songs"}, {"results", results}}}}.dump();
}

// The one song a one-entry chart gives (an empty one when it gives none).
ChartSong only_song(const json& entry) {
  auto chart = parse_chart_feed(chart_with(json::array({entry})));
  EXPECT_TRUE(chart.ok()) << (chart.ok() ? "" : chart.error());
  // A helper that returns a value cannot use ASSERT, so it hands back an empty song and the
  // caller's comparisons fail instead of front() being called on an empty list.
  if (!chart.ok() || chart.value().songs.size() != 1) return {};
  return chart.value().songs.front();
}

}  // namespace

TEST(ChartFeed, ReadsTheRecordedBrazilianChart) {
  auto chart = parse_chart_feed(recorded_chart());
  ASSERT_TRUE(chart.ok()) << chart.error();
  EXPECT_EQ(chart.value().title, "Top Songs");
  EXPECT_EQ(chart.value().updated, "Tue, 15 Dec 2026 04:12:31 +0000");

  // Of the first 20 entries, the 14th has no song name and the 18th repeats the 5th in other
  // letters; the ranks are the positions in the feed, so they keep the gaps.
  std::vector<uint64_t> ranks;
  for (const auto& song : chart.value().songs) {
    ranks.push_back(song.item.rank);
    // Songs from the feed come out with no plays and no previous rank.
    EXPECT_EQ(song.item.plays, 0u);
    EXPECT_FALSE(song.item.previous_rank.has_value());
  }
  EXPECT_EQ(ranks,
            (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 19, 20}));

  const auto& songs = chart.value().songs;
  // Up to rank 13 a song's index is its rank less one, so this is the third entry. After the
  // dropped 14th entry the two drift apart: index 14 holds rank 16.
  EXPECT_EQ(songs[2].item.artist, "Duda Veloso");
  EXPECT_EQ(songs[2].item.title, "Coração de Maré");
  EXPECT_EQ(songs[11].item.title, "Balada Boa (Ao Vivo)");  // padded in the feed
  EXPECT_TRUE(songs[0].artwork_url.starts_with("https://is1-ssl.mzstatic.com/image/thumb/"));
  EXPECT_TRUE(songs[0].artwork_url.ends_with("/100x100bb.jpg"));
  // An address that is refused costs the song its picture, not its place in the ranking.
  EXPECT_EQ(songs[6].artwork_url, "");   // "javascript:alert(1)"
  EXPECT_EQ(songs[14].artwork_url, "");  // none in the feed
}

TEST(ChartFeed, TakesEachEntryForWhatItHolds) {
  struct Case {
    json entry;
    std::string artist;
    std::string title;
    std::string artwork;
  };
  const std::string picture = "https://is1-ssl.mzstatic.com/image/thumb/a.jpg/100x100bb.jpg";
  // Trimming covers the em space and the no-break space as well as plain ones. A missing or
  // numeric artist gives an empty one and the song stays. A picture address is kept as written
  // when its scheme is http or https in any letter case, and dropped when it has another scheme, a
  // space, the wrong type or, as here, 2113 characters.
  const Case cases[] = {
      {{{"artistName", " Anaís "}, {"name", "\u2003Canção\u00a0"}, {"artworkUrl100", picture}},
       "Anaís",
       "Canção",
       picture},
      {{{"name", "Sem Artista"}}, "", "Sem Artista", ""},
      {{{"artistName", 7}, {"name", "Artista numérico"}}, "", "Artista numérico", ""},
      {{{"artistName", "A - B"}, {"name", "C - D"}}, "A - B", "C - D", ""},  // never split
      {{{"name", "x"}, {"artworkUrl100", "HTTP://Host/a.jpg"}}, "", "x", "HTTP://Host/a.jpg"},
      {{{"name", "x"}, {"artworkUrl100", "file:///etc/passwd"}}, "", "x", ""},
      {{{"name", "x"}, {"artworkUrl100", "data:image/png;base64,AAAA"}}, "", "x", ""},
      {{{"name", "x"}, {"artworkUrl100", "https://host/a b.jpg"}}, "", "x", ""},
      {{{"name", "x"}, {"artworkUrl100", "https://host/" + std::string(2100, 'a')}}, "", "x", ""},
      {{{"name", "x"}, {"artworkUrl100", json::array({picture})}}, "", "x", ""},
  };
  for (const auto& c : cases) {
    const ChartSong song = only_song(c.entry);
    EXPECT_EQ(song.item.artist, c.artist) << c.entry;
    EXPECT_EQ(song.item.title, c.title) << c.entry;
    EXPECT_EQ(song.artwork_url, c.artwork) << c.entry;
    EXPECT_EQ(song.item.rank, 1u) << c.entry;
  }
}

TEST(ChartFeed, RefusesDocumentsWithoutUsableSongs) {
  // None of the six entries has a usable name: it is absent, blank or a number, or the entry is
  // not an object at all.
  json unusable =
      json::array({json{{"artistName", "Só artista"}}, json{{"name", "   "}}, json{{"name", 5}},
                   json("Artista - Música"), json(nullptr), json::array()});
  json twenty_broken = json::array();
  // Twenty blank names use up the entries that are read. The usable 21st would save the chart if
  // the limit counted songs instead of entries.
  for (int i = 0; i < 20; ++i) twenty_broken.push_back({{"name", ""}});
  twenty_broken.push_back({{"name", "A vigésima primeira"}});  // never looked at
  // The three messages mark how far a document got: not JSON at all, JSON without an array at
  // feed.results, or a list from which no song could be taken.
  const std::pair<std::string, std::string> cases[] = {
      {"<html>erro</html>", msg::kInvalid},
      {"[]", msg::kNoList},
      {R"({"results":[{"name":"x"}]})", msg::kNoList},
      {R"({"feed":[]})", msg::kNoList},
      {R"({"feed":{"title":"Top Songs"}})", msg::kNoList},
      {R"({"feed":{"results":{"name":"x"}}})", msg::kNoList},
      {chart_with(json::array()), msg::kNoUsable},
      {chart_with(unusable), msg::kNoUsable},
      {chart_with(twenty_broken), msg::kNoUsable},
  };
  for (const auto& [body, expected] : cases) {
    auto chart = parse_chart_feed(body);
    ASSERT_FALSE(chart.ok()) << body;
    // Only the start is compared, so a message may carry further detail after it.
    EXPECT_TRUE(chart.error().starts_with(expected)) << body << ": " << chart.error();
  }
}

TEST(ChartFeed, KeepsTwentyEntriesAndASongOnce) {
  json results = json::array();
  for (int i = 1; i <= 50; ++i)
    results.push_back({{"artistName", "Artista " + std::to_string(i)}, {"name", "Música"}});
  // Index 3 is the fourth entry. It counts as a repeat of the first although the letter case
  // differs and an exclamation mark was added.
  results[3] = {{"artistName", "ARTISTA 1"}, {"name", "música!"}};  // the first song again
  auto chart = parse_chart_feed(chart_with(results));
  ASSERT_TRUE(chart.ok()) << chart.error();
  // Twenty of the 50 entries are read and one is a repeat, which leaves 19. The repeat's rank 4 is
  // not given to another song, so index 3 holds rank 5 and the last song keeps rank 20.
  ASSERT_EQ(chart.value().songs.size(), 19u);
  EXPECT_EQ(chart.value().songs[3].item.rank, 5u);
  EXPECT_EQ(chart.value().songs.back().item.rank, 20u);
}

TEST(ChartFeed, LooksForALargerPictureFirst) {
  const std::string base = "https://is1-ssl.mzstatic.com/image/thumb/Music126/v4/ab/cd/x.jpg/";
  // A last part such as 100x100bb is swapped for 500x500bb with its ending kept, and the original
  // address follows as the second choice. A picture already at 500x500 is listed once. Without a
  // number on both sides of the x there is no size to replace, so the address stands alone, and an
  // empty address gives nothing to try.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {base + "100x100bb.jpg", {base + "500x500bb.jpg", base + "100x100bb.jpg"}},
      {base + "200x200bb.png", {base + "500x500bb.png", base + "200x200bb.png"}},
      {base + "500x500bb.jpg", {base + "500x500bb.jpg"}},
      {"https://host/capa.jpg", {"https://host/capa.jpg"}},
      {"https://host/x100bb.jpg", {"https://host/x100bb.jpg"}},
      {"https://host/100xbb.jpg", {"https://host/100xbb.jpg"}},
      {"", {}},
  };
  for (const auto& [url, expected] : cases)
    EXPECT_EQ(chart_artwork_addresses(url), expected) << url;
}
