#include "text/charset.hpp"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

namespace ondalume {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

void append_utf8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, c);
  out.append(buffer, static_cast<size_t>(length));
}

// Decodes UTF-8, each ill-formed sequence becoming U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes.data(), i, length, c);
    append_utf8(out, c < 0 ? kReplacement : c);
  }
  return out;
}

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
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes.data(), i, length, c);
    if (c < 0 || c == kReplacement) return false;
  }
  return true;
}

std::string decode_utf16(std::string_view bytes, ByteOrder order) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto first = static_cast<uint8_t>(bytes[i]), second = static_cast<uint8_t>(bytes[i + 1]);
    units.push_back(order == ByteOrder::LittleEndian ? static_cast<char16_t>(first | second << 8)
                                                     : static_cast<char16_t>(first << 8 | second));
  }
  std::string out;
  out.reserve(units.size() * 2);
  const auto length = static_cast<int32_t>(units.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(units.data(), i, length, c);
    append_utf8(out, U_IS_SURROGATE(c) ? kReplacement : c);
  }
  if (bytes.size() % 2 != 0) append_utf8(out, kReplacement);
  return out;
}

std::string decode_windows_1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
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
  if (bytes.starts_with(kUtf8Bom)) return decode_utf8_lossy(bytes.substr(kUtf8Bom.size()));
  if (bytes.starts_with(kUtf16LeBom))
    return decode_utf16(bytes.substr(kUtf16LeBom.size()), ByteOrder::LittleEndian);
  if (bytes.starts_with(kUtf16BeBom))
    return decode_utf16(bytes.substr(kUtf16BeBom.size()), ByteOrder::BigEndian);
  return decode_windows_1252(bytes);
}

}  // namespace ondalume
