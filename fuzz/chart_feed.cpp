// The public chart of the most-played songs as Apple's feed sends it, and the picture
// addresses taken from it.
#include "lookups/chart_feed.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"

using namespace ondalume;

namespace {
bool web_address(std::string_view address) {
  std::string scheme(address.substr(0, address.find(':')));
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return (scheme == "http" || scheme == "https") &&
         address.substr(scheme.size()).starts_with("://");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto chart = parse_chart_feed(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!chart) return 0;
  const auto& songs = chart.value().songs;
  fuzz::require(!songs.empty() && songs.size() <= kRankingWindow, "1 to 20 songs");
  uint64_t last_rank = 0;
  for (const auto& song : songs) {
    fuzz::require(!song.item.title.empty(), "no song without a title");
    fuzz::require(song.item.rank > last_rank && song.item.rank <= kRankingWindow,
                  "ranks rise within the window");
    last_rank = song.item.rank;
    fuzz::require(song.item.plays == 0 && !song.item.previous_rank,
                  "the chart counts no plays and no history");
    auto addresses = chart_artwork_addresses(song.artwork_url);
    fuzz::require(
        song.artwork_url.empty() ? addresses.empty() : addresses.back() == song.artwork_url,
        "the picture the chart named is always tried");
    for (const auto& address : addresses) fuzz::require(web_address(address), "only web addresses");
    fuzz::require_utf8(OrderedJson(song.item));
  }
  return 0;
}
