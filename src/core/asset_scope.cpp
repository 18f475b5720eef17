#include "core/asset_scope.hpp"

namespace ondalume {

namespace {
std::filesystem::path canonical_or_empty(const std::filesystem::path& path) {
  std::error_code error;
  if (path.empty() || !path.is_absolute()) return {};
  auto canonical = std::filesystem::canonical(path, error);
  return error ? std::filesystem::path() : canonical;
}
}  // namespace

void AssetScope::grant(const std::filesystem::path& path) {
  auto canonical = canonical_or_empty(path);
  if (canonical.empty()) return;
  std::lock_guard lock(mutex_);
  granted_.insert(canonical);
}

void AssetScope::grant_in_folder(const std::filesystem::path& folder,
                                 const std::vector<std::filesystem::path>& file_names) {
  auto canonical_folder = canonical_or_empty(folder);
  if (canonical_folder.empty()) return;
  std::lock_guard lock(mutex_);
  for (const auto& name : file_names)
    if (name.has_filename() && name == name.filename()) granted_.insert(canonical_folder / name);
}

bool AssetScope::allows(const std::filesystem::path& path) const {
  auto canonical = canonical_or_empty(path);
  if (canonical.empty()) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(canonical, error)) return false;
  std::lock_guard lock(mutex_);
  return granted_.count(canonical) > 0;
}

}  // namespace ondalume
