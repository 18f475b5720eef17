#include "shell/page_config.hpp"

#include "platform/folders.hpp"
#include "recording/file_names.hpp"

namespace ondalume {

namespace {

// The folder the recordings library takes for a setting that is not an absolute path.
std::filesystem::path relative_setting_folder() { return downloads_dir() / "Ondalume"; }

}  // namespace

nlohmann::json page_config(const ServiceConfig& services, bool updates_from_system) {
  nlohmann::json config = services;
  config["recordingsFolder"] = path_for_reading(relative_setting_folder(), home_dir());
  config["updatesFromSystem"] = updates_from_system;
  return config;
}

std::string path_for_reading(const std::filesystem::path& path, const std::filesystem::path& home) {
  const auto relative = path.lexically_relative(home);
  const bool inside_home = home.is_absolute() && !relative.empty() && *relative.begin() != "..";
  if (!inside_home) return path_text(path);
  return relative == "." ? "~" : "~/" + path_text(relative);
}

}  // namespace ondalume
