#include "text/unicode.hpp"

#include <utf8proc.h>

#include <algorithm>

#include "text/unicode_tables.hpp"
#include "text/utf8.hpp"

namespace ondalume {

namespace {

using unicode_tables::CodePointRange;

bool in_ranges(const std::vector<CodePointRange>& ranges, char32_t c) {
  auto after = std::upper_bound(
      ranges.begin(), ranges.end(), c,
      [](char32_t value, const CodePointRange& range) { return value < range.first; });
  return after != ranges.begin() && c <= std::prev(after)->last;
}

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kFinalSigma = 0x03C2;
constexpr char32_t kCapitalIWithDot = 0x0130;
constexpr char32_t kCombiningDotAbove = 0x0307;

// Whether the next letter from `from` in direction `step`, past case-ignorable characters,
// is a cased one.
bool cased_letter_beside(std::u32string_view text, std::size_t from, int step) {
  for (std::size_t i = from; i < text.size(); i += static_cast<std::size_t>(step)) {
    if (in_ranges(unicode_tables::kCaseIgnorable, text[i])) continue;
    return in_ranges(unicode_tables::kCased, text[i]);
  }
  return false;
}

// A capital sigma ends a word when a cased letter comes before it and none after it.
bool ends_word(std::u32string_view text, std::size_t at) {
  return at > 0 && cased_letter_beside(text, at - 1, -1) && !cased_letter_beside(text, at + 1, 1);
}

}  // namespace

bool is_white_space(char32_t c) {
  return in_ranges(unicode_tables::kWhiteSpace, c);
}

bool is_alphanumeric(char32_t c) {
  if (in_ranges(unicode_tables::kAlphabetic, c)) return true;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

std::u32string lower_case(std::string_view text) {
  std::u32string code_points;
  for (std::size_t at = 0; at < text.size();) code_points += read_code_point(text, at).value;
  std::u32string lower;
  lower.reserve(code_points.size());
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    const char32_t c = code_points[i];
    // The two lower-case mappings that are not one code point for one: utf8proc knows only
    // the simple ones.
    if (c == kCapitalIWithDot) {
      lower += U'i';
      lower += kCombiningDotAbove;
    } else if (c == kCapitalSigma && ends_word(code_points, i)) {
      lower += kFinalSigma;
    } else {
      lower += static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
    }
  }
  return lower;
}

}  // namespace ondalume
