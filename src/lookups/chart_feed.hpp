#pragma once
// The public chart of the most-played songs read when the product's ranking service is not
// configured: Apple's marketing RSS feed in its JSON form,
//   {"feed":{"title":"Top Songs","updated":"Mon, 28 Oct 2024 04:29:58 +0000",
//            "results":[{"artistName":"...","name":"...","artworkUrl100":".../100x100bb.jpg"}]}}
// with the songs in chart order. The feed carries no plays and no earlier positions.
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "lookups/daily_ranking.hpp"

namespace ondalume {

struct ChartSong {
  TopSongItem item;         // rank: the position in the feed; no plays, no previous rank yet
  std::string artwork_url;  // the feed's own picture (http or https), or ""
};

struct ChartFeed {
  std::string title;    // the feed's caption, or ""
  std::string updated;  // when the feed was made, as the feed writes it, or ""
  std::vector<ChartSong> songs;
};

// Reads a chart document already received, with the ranking's checks and texts: the first 20
// entries of `results`, those without a song name dropped, a song listed twice kept once.
Result<ChartFeed> parse_chart_feed(std::string_view body);

// Where the picture of `artwork_url` may be had, best first: the feed names a 100-pixel
// square ("…/100x100bb.jpg"), and the same address with another size gives that size, so a
// 500-pixel one (as large as the other covers) is tried before the one named.
std::vector<std::string> chart_artwork_addresses(std::string_view artwork_url);

}  // namespace ondalume
