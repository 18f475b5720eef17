#include "shell/page_config.hpp"

#include "platform/folders.hpp"
#include "recording/file_names.hpp"
#include "recording/recordings_library.hpp"

namespace ondalume {

OrderedJson page_config(const ServiceConfig& services, bool updates_from_system) {
  OrderedJson config = services;
  config["recordingsFolder"] = path_for_reading(default_recordings_dir(), home_dir());
  config["updatesFromSystem"] = updates_from_system;
  return config;
}

std::string path_for_reading(const std::filesystem::path& path, const std::filesystem::path& home) {
  const auto relative = path.lexically_relative(home);
  const bool inside_home = home.is_absolute() && !relative.empty() && *relative.begin() != "..";
#ifdef _WIN32
  // Windows users know their folders from the profile down ("Downloads\Ondalume", as the
  // setting's default reads), with the system's backslashes.
  if (!inside_home || relative == ".") return path_text(path.lexically_normal());
  return path_text(relative.lexically_normal());
#else
  if (!inside_home) return path_text(path);
  return relative == "." ? "~" : "~/" + path_text(relative);
#endif
}

}  // namespace ondalume
