#include "text/song_text.hpp"

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace ondalume {

namespace {

bool is_space(const CodePoint& c) {
  return c.well_formed && is_white_space(c.value);
}

}  // namespace

std::string trim_unicode_space(std::string_view text) {
  // From the end of the leading white space to the end of the last code point that is not.
  std::size_t start = 0, end = 0;
  bool leading = true;
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = read_code_point(text, at);
    if (is_space(c)) {
      if (leading) start = at;
    } else {
      leading = false;
      end = at;
    }
  }
  return leading ? std::string() : std::string(text.substr(start, end - start));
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
