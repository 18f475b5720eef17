// Figures for the daily ranking and the cover cache, each beside a reference measured in
// the same run: a cover cache hit against a bare stat of the cached file, the ranking parse
// of a 3 MB document against the JSON parse alone, 50 concurrent get_top_songs through
// one --stdio process against one call and against a bare curl fetch, and get_top_songs from
// the recorded public chart (with the held chart read and rewritten) against a bare fetch and
// JSON parse of the same document.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "http/transfer.hpp"
#include "lookups/daily_ranking.hpp"
#include "lookups/song_cover.hpp"
#include "support/test_server.hpp"
#include "text/cover_key.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::Connection;
using testing_support::http_response;
using testing_support::Request;
using testing_support::TestServer;

namespace {

double median_ms(int runs, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string ranking_document(size_t padded_to) {
  nlohmann::json items = nlohmann::json::array();
  for (int rank = 1; rank <= 20; ++rank)
    items.push_back(
        {{"rank", rank},
         {"name", "Artista " + std::to_string(rank) + " - Musica " + std::to_string(rank)},
         {"plays", 1000 - rank},
         {"history", {{"d1", rank + 1}}}});
  nlohmann::json doc = {{"label", "Hoje"},
                        {"generated_at", "2024-05-01T10:00:00-03:00"},
                        {"total_plays", 12345},
                        {"items", items}};
  std::string text = doc.dump();
  if (padded_to <= text.size()) return text;
  // Members the client never reads fill the document up to the size asked for.
  nlohmann::json stations = nlohmann::json::array();
  while (text.size() < padded_to - 200) {
    stations.push_back({{"id", stations.size()},
                        {"name", "Radio " + std::to_string(stations.size())},
                        {"plays", 42},
                        {"genre", "mpb"},
                        {"city", "Sao Paulo"}});
    if (stations.size() % 1000 == 0) {
      doc["stations"] = stations;
      text = doc.dump();
    }
  }
  return text;
}

void print_row(const char* what, double ours, const char* reference_name, double reference) {
  std::printf("%-44s %10.4f ms   %-28s %10.4f ms   ratio %.2f\n", what, ours, reference_name,
              reference, ours / reference);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ONDALUME_BINARY\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const fs::path work = fs::temp_directory_path() / ("lookups-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);

  // 1. Cover cache hit, in-process, against logging servers that must see no request.
  TestServer search([](const Request&, Connection& c) { c.write(http_response(200, "{}")); });
  TestServer archive([](const Request&, Connection& c) { c.write(http_response(404, "")); });
  ondalume::Endpoints endpoints = ondalume::default_endpoints();
  endpoints.musicbrainz = search.base_url();
  endpoints.coverart = archive.base_url();
  const fs::path cached =
      ondalume::cover_cache_dir() / (ondalume::cover_key("Banda Azul", "Canção do Mar") + ".png");
  fs::create_directories(cached.parent_path());
  std::ofstream(cached, std::ios::binary) << std::string(40000, 'p');
  ondalume::AssetScope assets;
  bool all_hits = true;
  double hit = median_ms(2000, [&] {
    auto r = ondalume::find_song_cover("Banda Azul", "Canção do Mar", endpoints, assets);
    all_hits = all_hits && r.ok() && r.value() && r.value()->from_cache;
  });
  double stat = median_ms(2000, [&] {
    std::error_code e;
    volatile auto size = fs::file_size(cached, e);
    (void)size;
  });
  print_row("cover cache hit (find_song_cover)", hit, "file_size of the cover", stat);
  std::printf("   every call a hit: %s; requests seen by search/cover servers: %zu/%zu\n",
              all_hits ? "yes" : "NO", search.requests().size(), archive.requests().size());

  // 2. A 20-entry ranking inside a 3 MB document.
  const std::string big = ranking_document(3'000'000);
  bool parsed = true;
  double ours = median_ms(30, [&] { parsed = parsed && ondalume::parse_ranking(big).ok(); });
  double json_only = median_ms(30, [&] {
    volatile bool o = nlohmann::json::parse(big).is_object();
    (void)o;
  });
  char label[64];
  std::snprintf(label, sizeof label, "ranking parse, %.2f MB document%s", big.size() / 1e6,
                parsed ? "" : " (FAILED)");
  print_row(label, ours, "nlohmann::json::parse alone", json_only);

  // 3. 50 concurrent get_top_songs through one --stdio process, against one call.
  const std::string small = ranking_document(0);
  TestServer ranking([&small](const Request&, Connection& c) {
    c.write(http_response(200, small, {{"Content-Type", "application/json"}}));
  });
  std::ofstream(work / "endpoints.json") << nlohmann::json{{"api", ranking.base_url()}}.dump();
  auto write_calls = [&](const fs::path& file, int count) {
    std::ofstream out(file);
    for (int id = 1; id <= count; ++id)
      out << R"({"id":)" << id << R"(,"cmd":"get_top_songs","args":{}})"
          << "\n";
  };
  write_calls(work / "one.jsonl", 1);
  write_calls(work / "fifty.jsonl", 50);
  auto run_stdio = [&](const char* input) {
    std::string command = "'" + program + "' --endpoints '" + (work / "endpoints.json").string() +
                          "' --stdio < '" + (work / input).string() + "' > '" +
                          (work / "answers.jsonl").string() + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "stdio run failed\n");
  };
  auto answered_ok = [&] {
    std::ifstream in(work / "answers.jsonl");
    int ok = 0;
    for (std::string line; std::getline(in, line);)
      if (nlohmann::json::parse(line, nullptr, false).contains("ok")) ++ok;
    return ok;
  };
  double one = median_ms(7, [&] { run_stdio("one.jsonl"); });
  double fifty = median_ms(7, [&] { run_stdio("fifty.jsonl"); });
  int answers = answered_ok();
  std::string curl_command =
      "curl -s -o /dev/null '" + ranking.base_url() + "/rankings/json/ranking_dia.json'";
  double curl = median_ms(7, [&] {
    if (std::system(curl_command.c_str()) != 0) std::fprintf(stderr, "curl failed\n");
  });
  print_row("50 get_top_songs via one --stdio process", fifty, "1 get_top_songs via --stdio", one);
  print_row("1 get_top_songs via --stdio", one, "bare curl fetch (process)", curl);
  std::printf("   answers with a ranking in the 50-call run: %d/50\n", answers);

  // 4. The recorded public chart, read without a ranking service: fetch, parse, and the chart
  //    of an earlier day read and today's written (renamed into place) on every call.
  std::stringstream recorded;
  recorded << std::ifstream("tests/fixtures/chart/most-played-br.json", std::ios::binary).rdbuf();
  const std::string chart_body = recorded.str();
  TestServer chart([&chart_body](const Request&, Connection& c) {
    c.write(http_response(200, chart_body, {{"Content-Type", "application/json"}}));
  });
  ondalume::Endpoints chart_endpoints = ondalume::default_endpoints();
  chart_endpoints.api = "";
  chart_endpoints.chart = chart.base_url() + "/songs.json";
  bool chart_ok = true;
  double from_chart =
      median_ms(300, [&] { chart_ok = chart_ok && ondalume::get_top_songs(chart_endpoints).ok(); });
  double fetch_parse = median_ms(300, [&] {
    auto session = ondalume::HttpSession::create();
    auto fetched = session.value().read_body({.url = chart_endpoints.chart,
                                              .user_agent = "bench",
                                              .timeouts = {.overall = std::chrono::seconds(20)}},
                                             ondalume::kRankingBodyLimit);
    volatile bool o = nlohmann::json::parse(fetched.body).is_object();
    (void)o;
  });
  std::snprintf(label, sizeof label, "get_top_songs from the chart%s", chart_ok ? "" : " (FAILED)");
  print_row(label, from_chart, "fetch + JSON parse, same doc", fetch_parse);

  fs::remove_all(work);
  return 0;
}
