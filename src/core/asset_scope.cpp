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

bool AssetScope::allows(const std::filesystem::path& path) const {
  auto canonical = canonical_or_empty(path);
  if (canonical.empty()) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(canonical, error)) return false;
  std::lock_guard lock(mutex_);
  return granted_.count(canonical) > 0;
}

}  // namespace ondalume
