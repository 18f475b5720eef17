#pragma once
// The local files the page may load (recordings, covers). The backend grants a file when it
// hands its path to the UI; the shells serve a file only when its exact path was granted.
// Paths are compared in canonical form, so "..", doubled separators and symbolic links
// cannot reach a file that was not granted itself.
#include <filesystem>
#include <mutex>
#include <set>

namespace ondalume {

class AssetScope {
 public:
  void grant(const std::filesystem::path& path);
  bool allows(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> granted_;
};

}  // namespace ondalume
