#include "recording/song_markers.hpp"

#include <algorithm>

#include "text/song_text.hpp"
#include "text/utf8.hpp"

namespace ondalume {

namespace {

std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const CodePoint c = read_code_point(text, at);
    bool control = c.well_formed && (c.value < 32 || (c.value >= 127 && c.value <= 159));
    if (control)
      out += ' ';
    else
      out.append(text.substr(start, at - start));
  }
  return trim_unicode_space(out);
}

}  // namespace

void to_json(OrderedJson& json, const SongMarker& marker) {
  json = {{"startSeconds", marker.start_seconds},
          {"artist", marker.artist},
          {"title", marker.title},
          {"raw", marker.raw}};
}

SongMarker song_marker(double start_seconds, std::string_view raw) {
  SongMarker marker;
  marker.start_seconds = start_seconds;
  marker.raw = without_controls(raw);
  SongText song = split_song_text(marker.raw);
  marker.artist = std::move(song.artist);
  marker.title = std::move(song.title);
  return marker;
}

void SongTimeline::title_seen(double recorded_seconds, std::string_view raw) {
  SongMarker marker = song_marker(recorded_seconds, raw);
  if (marker.raw.empty()) return;
  std::lock_guard lock(mutex_);
  if (markers_.size() >= kMaxMarkers) return;
  if (markers_.empty()) {
    marker.start_seconds = 0;
  } else {
    if (markers_.back().raw == marker.raw) return;
    marker.start_seconds = std::max(marker.start_seconds, markers_.back().start_seconds);
  }
  markers_.push_back(std::move(marker));
}

std::vector<SongMarker> SongTimeline::markers() const {
  std::lock_guard lock(mutex_);
  return markers_;
}

}  // namespace ondalume
