#pragma once
// How much room a file system has left for this user.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace ondalume {

// Bytes an unprivileged program may still write on the file system holding `path`; nothing
// when the system cannot tell.
std::optional<std::uint64_t> free_disk_bytes(const std::filesystem::path& path);

}  // namespace ondalume
