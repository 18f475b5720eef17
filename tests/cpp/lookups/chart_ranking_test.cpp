// Needs POSIX: the cover cache is placed through XDG_DATA_HOME (cover_fixture.hpp)

// `get_top_songs` without a ranking service: the public chart read from a loopback server,
// mapped into the ranking, and the songs' movements taken from the chart the program held on
// an earlier day.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "chart_fixture.hpp"
#include "cover_fixture.hpp"
#include "lookups/daily_ranking.hpp"

using namespace chart_testing;
using namespace cover_testing;
using namespace ondalume;
using namespace std::chrono_literals;
namespace msg = ranking_messages;

namespace {

// A chart of "Artista <n> - Música" songs in the order given.
std::string chart_of(const std::vector<int>& songs) {
  json results = json::array();
  for (int n : songs)
    results.push_back({{"artistName", "Artista " + std::to_string(n)}, {"name", "Música"}});
  return json{{"feed",
               {{"title", "Top Songs"},
                {"updated", "Tue, 15 Dec 2026 04:12:31 +0000"},
                {"results", results}}}}
      .dump();
}

// Noon on 2026-12-(14 + n), local time.
std::chrono::system_clock::time_point day(int n) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 14 + n;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// "n:previous" for each song ("n:-" for a song new to the chart), in ranking order.
std::vector<std::string> movements(const Result<TopSongsRanking>& ranking) {
  EXPECT_TRUE(ranking.ok()) << (ranking.ok() ? "" : ranking.error());
  std::vector<std::string> out;
  if (!ranking.ok()) return out;
  for (const auto& item : ranking.value().items)
    out.push_back(item.artist.substr(8) + ":" +
                  (item.previous_rank ? std::to_string(*item.previous_rank) : "-"));
  return out;
}

}  // namespace

class ChartRanking : public CoverTest {
 protected:
  Result<TopSongsRanking> read_on(int n) {
    return get_top_songs(chart_.endpoints(), RankingOptions{.now = day(n)});
  }
  fs::path held_file() const {
    return data_home_ / "br.com.ondalume.desktop" / "top-songs-chart.json";
  }

  ChartServer chart_;
};

TEST_F(ChartRanking, ReadsTheRecordedChartWhenNoRankingServiceIsSet) {
  chart_.set(recorded_chart());
  auto ranking = get_top_songs(chart_.endpoints());
  ASSERT_TRUE(ranking.ok()) << ranking.error();
  json answer = OrderedJson(ranking.value());
  EXPECT_EQ(answer["label"], "Top Songs - Tue, 15 Dec 2026 04:12:31 +0000");
  EXPECT_EQ(answer["generatedAt"], "Tue, 15 Dec 2026 04:12:31 +0000");
  EXPECT_EQ(answer["totalPlays"], 0);
  ASSERT_EQ(answer["items"].size(), 18u);
  EXPECT_EQ(answer["items"][0], json::parse(R"({"rank":1,"artist":"Luana Prado & Os Ventos",
      "title":"Saudade de Ontem","plays":0,"previousRank":null})"));
  EXPECT_EQ(answer["items"][13]["rank"], 15);

  auto requests = chart_.server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, kChartPath);  // the chart's address as configured
  EXPECT_EQ(requests[0].header("cache-control"), "no-cache");
  EXPECT_EQ(requests[0].header("user-agent"), "Ondalume/0.2 (daily ranking)");
}

TEST_F(ChartRanking, MovementsComeFromTheChartHeldOnAnEarlierDay) {
  chart_.set(chart_of({1, 2, 3}));
  EXPECT_EQ(movements(read_on(0)), (std::vector<std::string>{"1:-", "2:-", "3:-"}));
  // Read again the same day: still no earlier day, and this is the day's chart now.
  chart_.set(chart_of({2, 1, 3}));
  EXPECT_EQ(movements(read_on(0)), (std::vector<std::string>{"2:-", "1:-", "3:-"}));

  chart_.set(chart_of({3, 1, 4}));
  EXPECT_EQ(movements(read_on(1)), (std::vector<std::string>{"3:3", "1:2", "4:-"}));
  // Later the same day the earlier day still counts, not the morning's chart.
  chart_.set(chart_of({4, 3}));
  EXPECT_EQ(movements(read_on(1)), (std::vector<std::string>{"4:-", "3:3"}));

  // Days without a reading: the latest earlier day held counts.
  chart_.set(chart_of({1, 4}));
  EXPECT_EQ(movements(read_on(5)), (std::vector<std::string>{"1:-", "4:1"}));
  // The clock set back: a "later" day is forgotten, the latest day before it counts.
  chart_.set(chart_of({4, 3}));
  EXPECT_EQ(movements(read_on(2)), (std::vector<std::string>{"4:1", "3:2"}));
}

TEST_F(ChartRanking, ADamagedOrUnwritableHeldChartNeverFailsTheReading) {
  chart_.set(chart_of({1, 2}));
  const std::string damaged[] = {
      "{\"days\":", "[]", R"({"days":{"day":"2026-12-14"}})",
      R"({"days":[{"day":"2026-12-14","songs":[{"key":7,"rank":"1"},null]}]})",
      std::string(3 << 20, ' ')};
  for (const auto& text : damaged) {
    fs::create_directories(held_file().parent_path());
    std::ofstream(held_file(), std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(movements(read_on(1)), (std::vector<std::string>{"1:-", "2:-"}))
        << text.substr(0, 60);
    // written anew and whole, today's chart last, with nothing left beside it
    std::ifstream in(held_file());
    EXPECT_EQ(json::parse(in)["days"].back()["day"], "2026-12-15");
    EXPECT_EQ(
        std::distance(fs::directory_iterator(held_file().parent_path()), fs::directory_iterator()),
        1);
    fs::remove(held_file());
  }

  // A folder where the file belongs: the chart is shown all the same.
  fs::create_directories(held_file());
  EXPECT_EQ(movements(read_on(1)), (std::vector<std::string>{"1:-", "2:-"}));
}

TEST_F(ChartRanking, ReportsTheChartServersFailuresAsTheRankings) {
  struct Case {
    const char* what;
    TestServer::Handler handler;
    std::string expected;  // the whole text, or its start when it ends with ": "
  };
  const Case cases[] = {
      {"unavailable",
       [](const Request&, Connection& c) { c.write(http_response(503, "", {}, "Unavailable")); },
       std::string(msg::kStatus) + "The requested URL returned error: 503"},
      {"not JSON", [](const Request&, Connection& c) { c.write(http_response(200, "<rss/>")); },
       msg::kInvalid},
      {"too large",
       [](const Request&, Connection& c) {
         c.write(http_response(200, std::string(kRankingBodyLimit + 1, ' ')));
       },
       msg::kTooLarge},
      {"stalls", [](const Request&, Connection& c) { c.pause_ms(5000); }, msg::kRequest},
  };
  for (const auto& c : cases) {
    TestServer server(c.handler);
    Endpoints endpoints = default_endpoints();
    endpoints.api = "";
    endpoints.chart = server.base_url() + kChartPath;
    auto result = get_top_songs(endpoints, RankingOptions{.overall_timeout = 400ms});
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_TRUE(result.error().starts_with(c.expected)) << c.what << ": " << result.error();
  }
  EXPECT_FALSE(fs::exists(held_file()));
}
