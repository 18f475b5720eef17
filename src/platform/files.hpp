#pragma once
// File operations the standard library does not offer: writing a file all the way to disk,
// swapping two files in one step, and asking whether a folder takes new files. Failures carry
// the system's own text.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace ondalume {

// Whether this user may create and remove files in `folder`.
bool can_write_in(const std::filesystem::path& folder);

// Creates an empty file in `folder` named `prefix` followed by a few characters that make the
// name unused; its path.
Result<std::filesystem::path> create_unique_file(const std::filesystem::path& folder,
                                                 const std::string& prefix);

// Writes `bytes` over `file`, gives it `permissions` and returns once both are on disk.
Status write_durably(const std::filesystem::path& file, std::string_view bytes,
                     std::filesystem::perms permissions);

// Each of the two existing paths takes the other's file, in one step.
Status exchange_files(const std::filesystem::path& a, const std::filesystem::path& b);

// Writes `head` followed by `file`'s bytes from `keep_from` to its end into a new file beside
// it, with `file`'s permissions, and once that is on disk renames it over `file`; nothing of
// `file` changes on failure. Fails with `changed_cause` when `file`'s size changed meanwhile
// (someone still writing it), so no late bytes are lost.
Status replace_file_head(const std::filesystem::path& file, std::string_view head,
                         std::uint64_t keep_from, std::string_view changed_cause);

// Puts the folder's entries (files renamed into it) on disk; nothing is reported.
void sync_folder(const std::filesystem::path& folder);

}  // namespace ondalume
