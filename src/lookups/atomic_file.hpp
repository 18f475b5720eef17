#pragma once
// Files the lookups keep for later calls (covers, the chart of an earlier day) are written
// under a temporary name and renamed into place, so a reader never sees half a file and a
// failed write leaves the previous file, or nothing, behind.
#include <filesystem>
#include <string_view>

namespace ondalume {

// Creates or replaces `file` with `bytes`; false when it could not be written whole.
bool write_file_atomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace ondalume
