#pragma once
// Unicode properties as sorted, disjoint ranges of code points, generated at build time from
// the Unicode Character Database (cmake/unicode_tables.cmake).
#include <vector>

namespace ondalume::unicode_tables {

struct CodePointRange {
  char32_t first;
  char32_t last;  // included
};

extern const std::vector<CodePointRange> kAlphabetic;
extern const std::vector<CodePointRange> kCased;
extern const std::vector<CodePointRange> kCaseIgnorable;
extern const std::vector<CodePointRange> kWhiteSpace;

}  // namespace ondalume::unicode_tables
