#pragma once
// Saves a section of a recording as a new MP3 beside it ("<stem> - editado.mp3", then
// "... - editado 2.mp3" ...), re-encoded so the cut points are exact. The source is never
// touched.
#include <string>
#include <vector>

#include "core/result.hpp"
#include "recording/ffmpeg_locator.hpp"
#include "recording/song_markers.hpp"

namespace ondalume {

// Waits for FFmpeg to finish, without a time limit. Returns the new file's full path.
// With a `song_title` (a song cut out of a recording) the copy is named
// "<stem> - <song title>.mp3", then "... 2.mp3" and so on, the title made fit for a file name.
// The copy keeps the source's station and date tags and the song markers that fall within
// the cut, moved to the cut's start; a copy whose markers cannot be written is kept without.
Result<std::string> trim_recording(const std::string& input_path, double start_seconds,
                                   double end_seconds, const FfmpegPlaces& places,
                                   const std::string& song_title = {});

// The markers of `markers` (in time order) that play within [start, end), moved so the cut
// begins at 0; the song already playing at `start` begins the cut.
std::vector<SongMarker> markers_within(const std::vector<SongMarker>& markers, double start_seconds,
                                       double end_seconds);

}  // namespace ondalume
