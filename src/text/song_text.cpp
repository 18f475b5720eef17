#include "text/song_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ondalume {

namespace {

// Length in bytes of the white space at the start (forward) of `text`.
size_t leading_space(std::string_view text) {
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length) {
    int32_t next = i;
    UChar32 c;
    U8_NEXT(text.data(), next, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    i = next;
  }
  return static_cast<size_t>(i);
}

size_t trailing_space(std::string_view text) {
  int32_t i = static_cast<int32_t>(text.size());
  while (i > 0) {
    int32_t prev = i;
    UChar32 c;
    U8_PREV(text.data(), 0, prev, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    i = prev;
  }
  return text.size() - static_cast<size_t>(i);
}

}  // namespace

std::string trim_unicode_space(std::string_view text) {
  size_t front = leading_space(text);
  text.remove_prefix(front);
  text.remove_suffix(trailing_space(text));
  return std::string(text);
}

SongText split_song_text(std::string_view text) {
  for (std::string_view separator : {std::string_view(" - "), std::string_view(" \xE2\x80\x93 ")}) {
    auto at = text.find(separator);
    if (at != std::string_view::npos)
      return {trim_unicode_space(text.substr(0, at)),
              trim_unicode_space(text.substr(at + separator.size()))};
  }
  return {"", std::string(text)};
}

}  // namespace ondalume
