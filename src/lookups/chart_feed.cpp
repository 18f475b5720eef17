#include "lookups/chart_feed.hpp"

#include <nlohmann/json.hpp>
#include <set>

#include "text/cover_key.hpp"
#include "text/song_text.hpp"

namespace ondalume {

namespace {

using nlohmann::json;
namespace msg = ranking_messages;

// Long enough for any real picture address, short enough to keep the held chart small.
constexpr std::size_t kArtworkMaxBytes = 2048;

std::string text_member(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Only a web address is ever fetched; anything else (javascript:, file:, data:) is dropped.
std::string artwork_of(const json& entry) {
  std::string url = text_member(entry, "artworkUrl100");
  bool web =
      starts_with_ignoring_case(url, "https://") || starts_with_ignoring_case(url, "http://");
  bool clean = url.find_first_of(std::string_view(" \t\r\n\0", 5)) == std::string::npos;
  return web && clean && url.size() <= kArtworkMaxBytes ? url : std::string();
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

Result<ChartFeed> parse_chart_feed(std::string_view body) {
  json doc;
  try {
    doc = json::parse(body);
  } catch (const json::exception& e) {  // a syntax error, or a number too large to hold
    return fail(msg::kInvalid + std::string(e.what()));
  }
  auto feed = doc.is_object() ? doc.find("feed") : doc.end();
  if (!doc.is_object() || feed == doc.end() || !feed->is_object()) return fail(msg::kNoList);
  auto results = feed->find("results");
  if (results == feed->end() || !results->is_array()) return fail(msg::kNoList);

  ChartFeed chart{text_member(*feed, "title"), text_member(*feed, "updated"), {}};
  std::set<std::string> seen;  // cover keys: the same song however it is spelt
  // As with the ranking, the window is the first 20 entries as sent.
  std::size_t window = std::min(results->size(), kRankingWindow);
  for (std::size_t i = 0; i < window; ++i) {
    const json& entry = (*results)[i];
    if (!entry.is_object()) continue;
    std::string title = trim_unicode_space(text_member(entry, "name"));
    if (title.empty()) continue;
    std::string artist = trim_unicode_space(text_member(entry, "artistName"));
    if (!seen.insert(cover_key(artist, title)).second) continue;
    chart.songs.push_back({TopSongItem{i + 1, std::move(artist), std::move(title), 0, std::nullopt},
                           artwork_of(entry)});
  }
  if (chart.songs.empty()) return fail(msg::kNoUsable);
  return chart;
}

std::vector<std::string> chart_artwork_addresses(std::string_view artwork_url) {
  std::vector<std::string> addresses;
  if (artwork_url.empty()) return addresses;
  // The last path segment names the size: "<w>x<h>bb.<extension>".
  std::size_t slash = artwork_url.rfind('/');
  std::string_view segment = artwork_url.substr(slash == std::string_view::npos ? 0 : slash + 1);
  std::size_t x = segment.find('x');
  std::size_t bb = segment.find("bb.");
  if (slash != std::string_view::npos && x != std::string_view::npos &&
      bb != std::string_view::npos && x < bb && all_digits(segment.substr(0, x)) &&
      all_digits(segment.substr(x + 1, bb - x - 1))) {
    std::string larger =
        std::string(artwork_url.substr(0, slash + 1)) + "500x500" + std::string(segment.substr(bb));
    if (larger != artwork_url) addresses.push_back(std::move(larger));
  }
  addresses.emplace_back(artwork_url);
  return addresses;
}

}  // namespace ondalume
