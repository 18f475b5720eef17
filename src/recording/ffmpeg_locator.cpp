#include "recording/ffmpeg_locator.hpp"

#include <vector>

#include "platform/program.hpp"
#include "recording/file_names.hpp"

namespace ondalume {

namespace {

#ifdef _WIN32
constexpr const char* kFfmpegFileName = "ffmpeg.exe";
#else
constexpr const char* kFfmpegFileName = "ffmpeg";
#endif

}  // namespace

FfmpegPlaces default_ffmpeg_places() {
  FfmpegPlaces places;
  places.executable_dir = executable_dir();
  if (places.executable_dir)
    places.resource_dir = places.executable_dir->parent_path() / "share" / "ondalume";
  return places;
}

std::string find_ffmpeg(const FfmpegPlaces& places) {
  if (auto chosen = environment_variable("ONDALUME_FFMPEG");
      chosen && is_valid_utf8(*chosen) && names_regular_file(path_from_utf8(*chosen)))
    return *chosen;
  std::vector<std::filesystem::path> candidates;
  for (const auto& folder : {places.resource_dir, places.executable_dir})
    if (folder) candidates.push_back(*folder / kFfmpegFileName);
#ifdef _WIN32
  candidates.emplace_back("C:\\ffmpeg\\bin\\ffmpeg.exe");  // where FFmpeg's guides unpack it
#endif
  for (const auto& candidate : candidates)
    if (names_regular_file(candidate)) return utf8_of_path(candidate);
  return "ffmpeg";
}

}  // namespace ondalume
