#pragma once
// Saves a section of a recording as a new MP3 beside it ("<stem> - editado.mp3", then
// "... - editado 2.mp3" ...), re-encoded so the cut points are exact. The source is never
// touched.
#include <string>

#include "core/result.hpp"
#include "recording/ffmpeg_locator.hpp"

namespace ondalume {

// Waits for FFmpeg to finish, without a time limit. Returns the new file's full path.
Result<std::string> trim_recording(const std::string& input_path, double start_seconds,
                                   double end_seconds, const FfmpegPlaces& places);

}  // namespace ondalume
