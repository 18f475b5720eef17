#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/folders.hpp"

namespace ondalume {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> absolute_from_env(const char* name) {
  const char* value = std::getenv(name);
  if (value && *value && fs::path(value).is_absolute()) return fs::path(value);
  return std::nullopt;
}

fs::path config_home() {
  return absolute_from_env("XDG_CONFIG_HOME").value_or(home_dir() / ".config");
}

// The value of one line of user-dirs.dirs, `XDG_NAME_DIR="$HOME/Folder"` or `="/abs/path"`,
// with its backslash escapes undone; nothing when the line sets another name or is malformed.
std::optional<fs::path> user_dir_value(const std::string& line, const std::string& key) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line.compare(at, key.size(), key) != 0) return std::nullopt;
  at = line.find_first_not_of(" \t", at + key.size());
  if (at == std::string::npos || line[at] != '=') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line[at] != '"') return std::nullopt;
  std::string value;
  bool closed = false;
  for (++at; at < line.size(); ++at) {
    if (line[at] == '"') {
      closed = true;
      break;
    }
    if (line[at] == '\\' && at + 1 < line.size()) ++at;
    value += line[at];
  }
  if (!closed) return std::nullopt;
  const std::string home_prefix = "$HOME";
  if (value.compare(0, home_prefix.size(), home_prefix) == 0) {
    std::string rest = value.substr(home_prefix.size());
    if (!rest.empty() && rest[0] != '/') return std::nullopt;  // "$HOMEX" names no folder
    rest.erase(0, rest.find_first_not_of('/'));
    return rest.empty() ? home_dir() : home_dir() / rest;
  }
  if (!value.empty() && value[0] == '/') return fs::path(value);
  return std::nullopt;  // xdg-user-dirs writes only these two forms
}

// The folder the desktop's user-dirs.dirs names for XDG_NAME_DIR; the last valid line wins.
std::optional<fs::path> xdg_user_dir(const std::string& name) {
  std::ifstream file(config_home() / "user-dirs.dirs");
  const std::string key = "XDG_" + name + "_DIR";
  std::optional<fs::path> found;
  for (std::string line; std::getline(file, line);) {
    if (auto value = user_dir_value(line, key)) found = value;
  }
  return found;
}

}  // namespace

fs::path home_dir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return "/";
}

fs::path downloads_dir() {
  return xdg_user_dir("DOWNLOAD").value_or(home_dir() / "Downloads");
}

fs::path user_data_dir() {
  return absolute_from_env("XDG_DATA_HOME").value_or(home_dir() / ".local" / "share");
}

}  // namespace ondalume
