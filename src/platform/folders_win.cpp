// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on
#include <shlobj.h>

#include <optional>

#include "platform/folders.hpp"

namespace ondalume {
namespace {

namespace fs = std::filesystem;

// A known folder as the user's settings name it (Downloads may have been moved elsewhere).
std::optional<fs::path> known_folder(REFKNOWNFOLDERID id) {
  wchar_t* found = nullptr;
  std::optional<fs::path> folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &found)) && found && *found)
    folder = fs::path(found);
  CoTaskMemFree(found);
  return folder;
}

}  // namespace

fs::path home_dir() {
  if (auto profile = known_folder(FOLDERID_Profile)) return *profile;
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  return profile && *profile ? fs::path(profile) : fs::path(L"C:\\");
}

fs::path downloads_dir() {
  return known_folder(FOLDERID_Downloads).value_or(home_dir() / "Downloads");
}

fs::path user_data_dir() {
  return known_folder(FOLDERID_LocalAppData).value_or(home_dir() / "AppData" / "Local");
}

}  // namespace ondalume
