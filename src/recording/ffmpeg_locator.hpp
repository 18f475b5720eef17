#pragma once
// Where FFmpeg is found. FFmpeg is not part of the program: it is expected on the machine,
// in the program's resource folder or beside the executable. Looked up anew for every
// recording and every cut, never cached.
#include <filesystem>
#include <optional>
#include <string>

namespace ondalume {

// The folders the program knows, each absent when it cannot be told.
struct FfmpegPlaces {
  std::optional<std::filesystem::path> resource_dir;
  std::optional<std::filesystem::path> executable_dir;
};

// The installed layout: the executable in <prefix>/bin, its resources in
// <prefix>/share/ondalume.
FfmpegPlaces default_ffmpeg_places();

// The first existing regular file among $ONDALUME_FFMPEG (verbatim, when it is valid
// UTF-8), <resource folder>/ffmpeg and <executable folder>/ffmpeg (ffmpeg.exe on Windows, and
// there C:\ffmpeg\bin\ffmpeg.exe last); else "ffmpeg", which the start looks up through PATH.
// Never fails: a missing FFmpeg shows when the start fails.
std::string find_ffmpeg(const FfmpegPlaces& places);

}  // namespace ondalume
