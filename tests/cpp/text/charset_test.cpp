/*
 * Checks decode_text against a table of byte strings and the UTF-8 expected from them, covering
 * clean UTF-8, byte order marks, Windows-1252 and damaged input.
 */
#include "text/charset.hpp"

#include <gtest/gtest.h>

#include <string>

using ondalume::decode_text;

namespace {
// The size is explicit because UTF-16 text holds zero bytes, where a plain C string would end.
std::string bytes(const char* data, size_t size) {
  return std::string(data, size);
}
}  // namespace

TEST(Charset, DecodesByCleanUtf8ThenByteOrderMarkThenWindows1252) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // Some literals are split because "A" is a hex digit and would join the escape before it. The
  // surrogates D83D DE00 make 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
  const Case cases[] = {
      {"clean UTF-8 as is", "Cora\xC3\xA7\xC3\xA3o", "Cora\xC3\xA7\xC3\xA3o"},
      {"clean UTF-8 keeps its mark", "\xEF\xBB\xBFOi", "\xEF\xBB\xBFOi"},
      {"windows-1252 accents", "Jo\xE3o Cora\xE7\xE3o", "Jo\xC3\xA3o Cora\xC3\xA7\xC3\xA3o"},
      {"windows-1252 0x80-0x9F", "\x80 \x93x\x94 \x96",
       "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\x93"},
      {"windows-1252 undefined byte", "\x81", "\xC2\x81"},
      {"U+FFFD is not clean UTF-8", "\xEF\xBF\xBD", "\xC3\xAF\xC2\xBF\xC2\xBD"},
      {"UTF-8 mark with a broken sequence",
       "\xEF\xBB\xBF"
       "A\xFF",
       "A\xEF\xBF\xBD"},
      {"UTF-16LE",
       bytes("\xFF\xFE"
             "A\0\xE7\0",
             6),
       "A\xC3\xA7"},
      {"UTF-16BE with a surrogate pair", bytes("\xFE\xFF\0A\xD8\x3D\xDE\x00", 8),
       "A\xF0\x9F\x98\x80"},
      {"UTF-16 lone surrogate and odd byte",
       bytes("\xFF\xFE\x3D\xD8"
             "A",
             5),
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text(c.in), c.out) << c.name;
}
