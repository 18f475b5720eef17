#pragma once
// The UI's built files, carried inside the executable Brotli-compressed (the table is generated
// at build time from ui/dist), and the rule by which a requested path finds its file.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace ondalume {

struct EmbeddedFile {
  std::string_view path;                  // "/index.html", "/assets/ondalume-1a2b.js", ...
  std::span<const unsigned char> brotli;  // the compressed bytes
  std::size_t size;                       // the size once decompressed
};

inline constexpr std::string_view kDocumentPath = "/index.html";

// Generated from the build.
std::span<const EmbeddedFile> embedded_ui_files();
std::span<const unsigned char> embedded_window_icon();  // 32x32 RGBA, 4096 bytes

// The file that answers `path` (without its query): an empty path is the document; else the
// exact path, then path + ".html", then path + "/index.html"; anything else gets the document,
// so the UI's own routes all load it. Null only when the table has no document at all.
const EmbeddedFile* find_ui_file(std::span<const EmbeddedFile> files, std::string_view path);

Result<std::string> decompress(const EmbeddedFile& file);

}  // namespace ondalume
