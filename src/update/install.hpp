#pragma once
// Putting a verified package in place of the program, and starting the new program.
#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace ondalume::update {

// The running program's executable, links resolved.
Result<std::filesystem::path> current_executable();

// Replaces `target` (links resolved) by `bytes` so that it is never seen half written: the
// bytes go to a new file beside it with the target's permissions, are flushed to disk and
// renamed over it. Fails, leaving the target as it was, when its folder is not writable.
Status replace_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// Replaces this process by `executable` run with the same arguments. Only returns on
// failure. Takes the path rather than /proc/self/exe, which still names the replaced file.
Status restart_program(const std::filesystem::path& executable);

}  // namespace ondalume::update
