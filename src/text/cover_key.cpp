/*
 * Builds a cache key by reducing artist and title to bare letters and digits, joining them and
 * hashing the result.
 */
#include "text/cover_key.hpp"

#include <cstdio>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace ondalume {

std::string normalize_cover_text(std::string_view text) {
  std::string out;
  // Ill-formed input arrives from lower_case as U+FFFD, which is not alphanumeric and so drops out
  // here.
  for (char32_t c : lower_case(text))
    if (is_alphanumeric(c)) append_utf8(out, c);
  return out;
}

std::string fnv1a64_hex(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  // Sixteen digits and the terminating zero.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::string cover_key(std::string_view artist, std::string_view title) {
  // Normalised text cannot contain "|", so "ab" + "c" and "a" + "bc" hash different strings.
  return fnv1a64_hex(normalize_cover_text(artist) + "|" + normalize_cover_text(title));
}

}  // namespace ondalume
