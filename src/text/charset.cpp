/*
 * Finds a reading for bytes of unknown encoding and rewrites them as UTF-8. decode_text tries the
 * strictest test first: a scan of the whole input for clean UTF-8, then the byte-order marks, and
 * last windows-1252, which accepts every byte and would hide the other cases if it came earlier.
 * The decoders keep no state between calls; they build their output through append_utf8.
 */
#include "text/charset.hpp"

#include <array>
#include <cstdint>

#include "text/utf8.hpp"

namespace ondalume {

namespace {

// windows-1252 differs from ISO-8859-1 only in 0x80..0x9F.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

}  // namespace

bool is_clean_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const CodePoint c = read_code_point(bytes, at);
    if (!c.well_formed || c.value == kReplacementCharacter) return false;
  }
  return true;
}

std::string decode_utf16(std::string_view bytes, ByteOrder order) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Going through uint8_t keeps bytes from 0x80 up from being sign-extended where char is
    // signed. The bytes AC 20 in little-endian order give 0x20AC.
    auto first = static_cast<uint8_t>(bytes[i]), second = static_cast<uint8_t>(bytes[i + 1]);
    units.push_back(order == ByteOrder::LittleEndian ? static_cast<char16_t>(first | second << 8)
                                                     : static_cast<char16_t>(first << 8 | second));
  }
  std::string out;
  out.reserve(units.size() * 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low_follows =
        i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
    // A pair carries ten bits in each half: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. The ++i consumes the low half, so the loop does not meet it again as an unpaired
    // one.
    if (high && low_follows)
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
    else if (unit >= 0xD800 && unit <= 0xDFFF)
      append_utf8(out, kReplacementCharacter);
    else
      append_utf8(out, unit);
  }
  // The loop above stops before a last byte that has no partner.
  if (bytes.size() % 2 != 0) append_utf8(out, kReplacementCharacter);
  return out;
}

std::string decode_windows_1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    // Outside this range the byte's number is already its code point, so only these 32 values need
    // the table.
    if (byte >= 0x80 && byte <= 0x9F)
      append_utf8(out, kHighControls[byte - 0x80]);
    else
      append_utf8(out, byte);
  }
  return out;
}

bool starts_with_utf16_bom(std::string_view bytes) {
  return bytes.starts_with(kUtf16LeBom) || bytes.starts_with(kUtf16BeBom);
}

std::string decode_text(std::string_view bytes) {
  if (is_clean_utf8(bytes)) return std::string(bytes);
  if (bytes.starts_with(kUtf8Bom)) return valid_utf8(bytes.substr(kUtf8Bom.size()));
  // FF and FE never occur in well-formed UTF-8, so text with either UTF-16 mark has failed the
  // first test and reaches this point.
  if (bytes.starts_with(kUtf16LeBom))
    return decode_utf16(bytes.substr(kUtf16LeBom.size()), ByteOrder::LittleEndian);
  if (bytes.starts_with(kUtf16BeBom))
    return decode_utf16(bytes.substr(kUtf16BeBom.size()), ByteOrder::BigEndian);
  return decode_windows_1252(bytes);
}

}  // namespace ondalume
