#include "lookups/daily_ranking.hpp"

#include <nlohmann/json.hpp>

#include "http/transfer.hpp"
#include "lookups/chart_feed.hpp"
#include "lookups/chart_history.hpp"
#include "text/song_text.hpp"

namespace ondalume {

namespace {

using nlohmann::json;
namespace msg = ranking_messages;

constexpr const char* kUserAgent = "Ondalume/0.2 (daily ranking)";

// Only digits-only JSON numbers count: the parser keeps those, and only those, unsigned
// ("-0", "3.0" and "1e2" arrive signed or as floating point).
std::optional<uint64_t> natural(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<uint64_t>();
}

std::string text_or_empty(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<TopSongItem> usable_item(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto rank = natural(entry, "rank");
  auto name = entry.find("name");
  if (!rank || name == entry.end() || !name->is_string()) return std::nullopt;
  std::string trimmed = trim_unicode_space(name->get_ref<const std::string&>());
  if (trimmed.empty()) return std::nullopt;
  SongText song = split_song_text(trimmed);
  TopSongItem item{*rank, std::move(song.artist), std::move(song.title),
                   natural(entry, "plays").value_or(0), std::nullopt};
  if (auto history = entry.find("history"); history != entry.end() && history->is_object())
    item.previous_rank = natural(*history, "d1");
  return item;
}

// The ranking or chart document, read whole within the size limit and the time-out.
Result<std::string> fetch_document(const std::string& address, const RankingOptions& options) {
  auto session = HttpSession::create();
  if (!session) return fail(msg::kRequest + session.error());
  HttpSession::Body fetched =
      session.value().read_body({.url = address,
                                 .user_agent = kUserAgent,
                                 .headers = {"Cache-Control: no-cache"},
                                 .timeouts = {.overall = options.overall_timeout}},
                                kRankingBodyLimit);
  const std::string& error = fetched.outcome.error;
  switch (fetched.outcome.failure) {
    case HttpFailure::None:
      return std::move(fetched.body);
    case HttpFailure::Send:
      return fail(msg::kRequest + error);
    case HttpFailure::Status:
      return fail(msg::kStatus + error);
    case HttpFailure::Body:
      return fail(msg::kRead + error);
    case HttpFailure::TooLarge:
      return fail(msg::kTooLarge);
  }
  return fail(msg::kRead + error);
}

// The chart has no plays; its caption names the chart and when it was made, so that a new
// day's chart is told apart from the one the UI holds.
TopSongsRanking chart_ranking(ChartFeed& chart) {
  std::string label = chart.title;
  if (!label.empty() && !chart.updated.empty()) label += " - ";
  label += chart.updated;
  TopSongsRanking ranking{std::move(label), chart.updated, 0, {}};
  for (ChartSong& song : chart.songs) ranking.items.push_back(std::move(song.item));
  return ranking;
}

}  // namespace

void to_json(OrderedJson& out, const TopSongItem& item) {
  out = OrderedJson::object();
  out["rank"] = item.rank;
  out["artist"] = item.artist;
  out["title"] = item.title;
  out["plays"] = item.plays;
  out["previousRank"] =
      item.previous_rank ? OrderedJson(*item.previous_rank) : OrderedJson(nullptr);
}

void to_json(OrderedJson& out, const TopSongsRanking& ranking) {
  out = OrderedJson::object();
  out["label"] = ranking.label;
  out["generatedAt"] = ranking.generated_at;
  out["totalPlays"] = ranking.total_plays;
  out["items"] = ranking.items;
}

std::string ranking_address(const std::string& api_base,
                            std::chrono::system_clock::time_point now) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return api_base + "/rankings/json/ranking_dia.json?app=" + std::to_string(ms);
}

Result<TopSongsRanking> parse_ranking(std::string_view body) {
  json doc;
  try {
    doc = json::parse(body);
  } catch (const json::exception& e) {  // a syntax error, or a number too large to hold
    return fail(msg::kInvalid + std::string(e.what()));
  }
  if (!doc.is_object()) return fail(msg::kNoList);
  auto items = doc.find("items");
  if (items == doc.end() || !items->is_array()) return fail(msg::kNoList);

  TopSongsRanking ranking{text_or_empty(doc, "label"),
                          text_or_empty(doc, "generated_at"),
                          natural(doc, "total_plays").value_or(0),
                          {}};
  // The window is the first 20 entries as sent: dropping one never lets a later one in.
  std::size_t window = std::min(items->size(), kRankingWindow);
  for (std::size_t i = 0; i < window; ++i)
    if (auto item = usable_item((*items)[i])) ranking.items.push_back(std::move(*item));
  if (ranking.items.empty()) return fail(msg::kNoUsable);
  return ranking;
}

Result<TopSongsRanking> get_top_songs(const Endpoints& endpoints, const RankingOptions& options) {
  const auto now = options.now.value_or(std::chrono::system_clock::now());
  if (!endpoints.api.empty()) {
    auto body = fetch_document(ranking_address(endpoints.api, now), options);
    if (!body) return fail(body.error());
    return parse_ranking(body.value());
  }
  auto body = fetch_document(endpoints.chart, options);
  if (!body) return fail(body.error());
  auto chart = parse_chart_feed(body.value());
  if (!chart) return fail(chart.error());
  apply_chart_history(chart.value().songs, local_day(now), chart_history_file());
  return chart_ranking(chart.value());
}

}  // namespace ondalume
