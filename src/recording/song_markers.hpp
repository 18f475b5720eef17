#pragma once
// What was on air during a recording: one marker per song, at the second of the recorded
// audio where the station's title changed. The timeline is filled while the recording runs
// and kept inside the MP3 as ID3 chapters afterwards.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/ordered_json.hpp"

namespace ondalume {

struct SongMarker {
  double start_seconds = 0;
  std::string artist;  // empty when the title has no separator
  std::string title;
  std::string raw;  // the station's text, control characters made spaces
};
void to_json(OrderedJson& json, const SongMarker& marker);

// A marker for a station's title text, split into artist and title as the live player
// splits it. Control characters (a tab or line feed sent by a station) become spaces, so
// the text can stand as a chapter name and a file name part.
SongMarker song_marker(double start_seconds, std::string_view raw);

// A recording's markers as they are found, safe to fill from one thread and read from
// another. A title the station sends again while it is still on air is the same song; at
// most kMaxMarkers are kept, the first ones, however often a station changes its text.
class SongTimeline {
 public:
  static constexpr std::size_t kMaxMarkers = 2000;

  // The first title is the song already on air when the recording began, so it starts at
  // 0 whatever the moment it was read. Later ones never start before the previous one.
  void title_seen(double recorded_seconds, std::string_view raw);
  std::vector<SongMarker> markers() const;

 private:
  mutable std::mutex mutex_;
  std::vector<SongMarker> markers_;
};

}  // namespace ondalume
