#include <sys/statvfs.h>

#include "platform/disk_space.hpp"

namespace ondalume {

std::optional<std::uint64_t> free_disk_bytes(const std::filesystem::path& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // f_bavail, not f_bfree: the blocks kept for root are no room for the user's recordings.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace ondalume
