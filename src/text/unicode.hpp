#pragma once
// The Unicode properties and the case mapping the program's text rules use, the same on every
// system: utf8proc's tables and ones generated from the Unicode Character Database, never the
// system's own (Windows' case mapping differs on ẞ, İ, the final sigma and others).
#include <string>
#include <string_view>

namespace ondalume {

// The White_Space property (what trimming removes).
bool is_white_space(char32_t c);
// Alphabetic, or a number of any kind (decimal digit, letter number, other number).
bool is_alphanumeric(char32_t c);
// The full lower-case mapping of `text` (UTF-8) in no particular language: İ becomes "i̇" and a
// capital sigma ending a word becomes "ς". Ill-formed sequences become U+FFFD.
std::u32string lower_case(std::string_view text);

}  // namespace ondalume
