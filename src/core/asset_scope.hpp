#pragma once
// The local files the page may load (recordings, covers). The backend grants a file when it
// hands its path to the UI; the shells serve a file only when its exact path was granted.
// Paths are compared in canonical form, so "..", doubled separators and symbolic links
// cannot reach a file that was not granted itself.
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace ondalume {

class AssetScope {
 public:
  void grant(const std::filesystem::path& path);
  // Grants files that the caller found as regular files (not links) directly inside
  // `folder`; the folder is resolved once, which keeps listing thousands of files cheap.
  void grant_in_folder(const std::filesystem::path& folder,
                       const std::vector<std::filesystem::path>& file_names);
  bool allows(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> granted_;
};

}  // namespace ondalume
