#pragma once
// Paths meet text in UTF-8. The system's own form differs: bytes on Linux, UTF-16 on Windows,
// where a path built from a narrow string would read it in the ANSI code page and turn
// "Rádio" into "RÃ¡dio". Every path that comes from text (JSON, arguments, settings) and every
// path shown as text goes through these two.
#include <filesystem>
#include <string>
#include <string_view>

namespace ondalume {

inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// On Linux the name's bytes as they are (not necessarily valid UTF-8).
inline std::string utf8_of_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace ondalume
