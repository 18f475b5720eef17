#include <windows.h>

#include "platform/disk_space.hpp"

namespace ondalume {

std::optional<std::uint64_t> free_disk_bytes(const std::filesystem::path& path) {
  // The bytes available to this user: quotas count, as f_bavail does on Linux.
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

}  // namespace ondalume
