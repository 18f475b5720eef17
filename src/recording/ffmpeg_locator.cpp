#include "recording/ffmpeg_locator.hpp"

#include <cstdlib>

#include "platform/program.hpp"
#include "recording/file_names.hpp"

namespace ondalume {

FfmpegPlaces default_ffmpeg_places() {
  FfmpegPlaces places;
  places.executable_dir = executable_dir();
  if (places.executable_dir)
    places.resource_dir = places.executable_dir->parent_path() / "share" / "ondalume";
  return places;
}

std::string find_ffmpeg(const FfmpegPlaces& places) {
  if (const char* chosen = std::getenv("ONDALUME_FFMPEG");
      chosen && is_valid_utf8(chosen) && names_regular_file(chosen))
    return chosen;
  for (const auto& folder : {places.resource_dir, places.executable_dir}) {
    if (folder && names_regular_file(*folder / "ffmpeg")) return (*folder / "ffmpeg").string();
  }
  return "ffmpeg";
}

}  // namespace ondalume
