#pragma once
// How the recording engine names files and shows paths.
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/utf8_path.hpp"
#include "text/utf8.hpp"

namespace ondalume {

// "<prefix>: <cause>", the shape of every message that carries a cause.
std::string with_cause(std::string_view prefix, std::string_view cause);

// A path as the UI receives it.
inline std::string path_text(const std::filesystem::path& path) {
  return valid_utf8(utf8_of_path(path));
}

// True when `path` names an existing regular file (following links); false on any error.
bool names_regular_file(const std::filesystem::path& path);

// A file name splits at its last dot into stem and extension; ".mp3" is an empty stem
// with the extension "mp3".
bool has_mp3_extension(const std::filesystem::path& path);  // "mp3" in any letter case
std::string name_stem(const std::filesystem::path& path);

// Text made fit for a file name: characters a file name cannot hold become "_", surrounding
// white space and trailing dots go; empty when nothing is left.
std::string safe_name_part(std::string_view text);
// The station part of a recording's name: the safe name part, "Radio" when nothing is left.
std::string station_part(std::string_view radio_name);
// `time` in local time through a strftime pattern.
std::string local_time_text(std::time_t time, const char* pattern);
// "<station part> - YYYY-MM-DD HH-MM" in local time, without the extension.
std::string recording_stem(std::string_view radio_name, std::time_t now);

// The first "<stem><suffix(i)>.mp3" in `folder`, i = 1..9999, at which nothing exists (a
// path that cannot be queried counts as free); nothing when all are taken.
std::optional<std::filesystem::path> first_free_mp3(const std::filesystem::path& folder,
                                                    const std::string& stem,
                                                    const std::function<std::string(int)>& suffix);

}  // namespace ondalume
