// How ICY headers and metadata blocks are read, byte string by byte string.
#include <gtest/gtest.h>

#include <string>

#include "lookups/stream_metadata.hpp"

using namespace ondalume;

namespace {
// A block as a server sends it: the text padded with NUL bytes to a multiple of 16.
std::string padded(std::string text) {
  // This adds at least one NUL: 5 bytes become 16, and 16 become 32. An empty text becomes a block
  // of 16 NULs.
  text.resize((text.size() / 16 + 1) * 16, '\0');
  return text;
}

// "StreamTitle='<title>';" in UTF-16 with its byte-order mark; `title` is ASCII or Latin-1.
std::string utf16_block(const std::string& title, bool big_endian) {
  std::string text = "StreamTitle='" + title + "';";
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // A Latin-1 byte equals its code point, so the other half of each unit is zero: 0xE7 becomes 00
  // E7 in big-endian order and E7 00 in little-endian.
  for (char c : text) {
    if (big_endian) out += '\0';
    out += c;
    if (!big_endian) out += '\0';
  }
  return padded(out);
}
}  // namespace

TEST(IcyInterval, AcceptsOnlyPlainNumbersFrom1To262144) {
  struct Case {
    std::string header;
    std::optional<unsigned long> interval;
  };
  // Spaces and tabs are trimmed from both ends, but a carriage return is not. One leading plus is
  // allowed if a digit follows at once. 18446744073709551616 is 2^64, too large for a 64-bit
  // integer, and gives no interval.
  const Case cases[] = {
      {"16000", 16000},
      {" 16000 ", 16000},
      {"\t8\t", 8},
      {"+16", 16},
      {"1", 1},
      {"262144", 262144},
      {"0", {}},
      {"262145", {}},
      {"-16", {}},
      {"+", {}},
      {"++16", {}},
      {"+ 16", {}},
      {"", {}},
      {"   ", {}},
      {"abc", {}},
      {"16k", {}},
      {"1 6", {}},
      {"0x10", {}},
      {"18446744073709551616", {}},
      {"99999999999999999999999999", {}},
      {"16\x80", {}},
      {"16\r", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(icy::parse_interval(c.header), c.interval) << c.header;
}

TEST(IcyStationName, KeepsTabAndPrintableAsciiAndRefusesAnythingElse) {
  EXPECT_EQ(icy::station_name("Radio Teste FM\t98.5"), "Radio Teste FM\t98.5");
  // The literals are split because 'd' is a hexadecimal digit and would extend the escape before
  // it.
  EXPECT_EQ(icy::station_name("R\xE1"
                              "dio"),
            "");
  EXPECT_EQ(icy::station_name("R\xC3\xA1"
                              "dio"),
            "");
  EXPECT_EQ(icy::station_name("Radio\x7F"), "");
}

TEST(IcyBlock, DecodesAndExtractsTheStreamTitle) {
  struct Case {
    const char* name;
    std::string block;
    std::string title;
  };
  // A value ends at "';" and not at the first apostrophe, which is how "It's" survives. In
  // \xC3\x28 the second byte cannot continue a UTF-8 sequence, so the whole block is read as
  // windows-1252. The explicit lengths 17 and 34 keep the embedded NULs, where a bare literal
  // would end.
  const Case cases[] = {
      {"usual block", padded("StreamTitle='Artista - Musica';StreamUrl='';"), "Artista - Musica"},
      {"lower-case key", padded("streamtitle='a';"), "a"},
      {"upper-case key", padded("STREAMTITLE='B';"), "B"},
      {"no StreamTitle key: the whole text", padded("StreamUrl='http://x';"),
       "StreamUrl='http://x';"},
      {"no terminator: to the end", padded("StreamTitle='Sem fim"), "Sem fim"},
      {"apostrophe inside the value", padded("StreamTitle='It's';"), "It's"},
      {"first key wins", padded("StreamTitle='X';StreamTitle='Y';"), "X"},
      {"trimmed inside and out", padded("  StreamTitle=' A - B ';  "), "A - B"},
      {"Unicode space trimmed", padded("StreamTitle='\xC2\xA0Jazz\xE2\x80\x83';"), "Jazz"},
      {"empty value", padded("StreamTitle='';"), ""},
      {"windows-1252", padded("StreamTitle='Jo\xE3o - Cora\xE7\xE3o';"),
       "Jo\xC3\xA3o - Cora\xC3\xA7\xC3\xA3o"},
      {"UTF-8", padded("StreamTitle='Jo\xC3\xA3o';"), "Jo\xC3\xA3o"},
      {"broken UTF-8 falls back to windows-1252", padded("StreamTitle='\xC3\x28';"), "\xC3\x83("},
      {"UTF-8 mark", padded("\xEF\xBB\xBFStreamTitle='Ol\xC3\xA1';"), "Ol\xC3\xA1"},
      {"UTF-16LE", utf16_block("Cora\xE7\xE3o", false), "Cora\xC3\xA7\xC3\xA3o"},
      {"UTF-16BE", utf16_block("Samba - Enredo", true), "Samba - Enredo"},
      {"all NUL bytes", std::string(32, '\0'), ""},
      {"NUL first", padded(std::string("\0StreamTitle='X';", 17)), ""},
      {"bytes after the padding dropped", std::string("StreamTitle='A';\0StreamTitle='B';", 34),
       "A"},
      {"spaces only", padded("   "), ""},
  };
  // decode_block has to run first: it yields UTF-8 text cut at the first NUL. In UTF-16 each ASCII
  // character carries a zero byte, so the cut cannot be made on the raw bytes there.
  for (const auto& c : cases)
    EXPECT_EQ(icy::extract_stream_title(icy::decode_block(c.block)), c.title) << c.name;
}
