#pragma once
// What both shells hand the page as its bridge's `config`: the service addresses, and what
// only the program knows of this computer (the folder a relative recordings setting means,
// whether the system's package manager updates the program).
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/embedded/config.hpp"

namespace ondalume {

OrderedJson page_config(const ServiceConfig& services, bool updates_from_system);

// A path as the user reads it. Linux: "~" for the home folder, "/" between the parts
// ("~/Downloads/Ondalume"). Windows: from the profile folder down with backslashes
// ("Downloads\Ondalume"); outside it the full path ("D:\Gravações").
std::string path_for_reading(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace ondalume
