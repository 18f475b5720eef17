#include "platform/folders.hpp"

#include <glib.h>

#include <cstdlib>

namespace ondalume {

std::filesystem::path home_dir() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::filesystem::path(home) : std::filesystem::path(g_get_home_dir());
}

std::filesystem::path downloads_dir() {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (dir && *dir) return dir;
  return home_dir() / "Downloads";
}

std::filesystem::path user_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return xdg;
  return home_dir() / ".local" / "share";
}

}  // namespace ondalume
