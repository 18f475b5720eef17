#pragma once
// UTF-8 read and written one code point at a time. An ill-formed sequence is read as the
// longest start of a well-formed one it holds (at least one byte), as web browsers count
// them, so that each becomes exactly one U+FFFD when replaced.
#include <cstddef>
#include <string>
#include <string_view>

namespace ondalume {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct CodePoint {
  char32_t value;  // U+FFFD for an ill-formed sequence
  bool well_formed;
};

// The code point that starts at byte `at` (< text.size()); `at` moves past it.
CodePoint read_code_point(std::string_view text, std::size_t& at);

// `c` (a Unicode scalar value) as UTF-8 at the end of `out`.
void append_utf8(std::string& out, char32_t c);

bool is_valid_utf8(std::string_view bytes);
// Bytes as UTF-8 text, each ill-formed sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

}  // namespace ondalume
