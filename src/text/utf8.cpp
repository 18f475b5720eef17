/*
 * Decodes and encodes UTF-8, with read_code_point as the single judge of what is well formed. The
 * validity check and the repairing copy both loop over it, and it moves the position forward by at
 * least one byte per call, so those loops end on any input.
 */
#include "text/utf8.hpp"

namespace ondalume {

namespace {

bool is_continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return byte >= low && byte <= high;
}

}  // namespace

CodePoint read_code_point(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return {lead, true};
  int trailing = 0;
  char32_t value = 0;
  // The range the second byte must fall in rules out overlong forms, surrogates and values
  // above U+10FFFF; every later byte is any continuation byte.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    // F4 90 80 80 would be 0x110000, one past the last code point.
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacementCharacter, false};
  }
  for (int i = 0; i < trailing; ++i) {
    // The offending byte is not consumed, since it may start the next character: E2 82 41 is read
    // as one U+FFFD and then "A".
    if (at >= text.size() || !is_continuation(static_cast<unsigned char>(text[at]), low, high))
      return {kReplacementCharacter, false};
    value = value << 6 | (static_cast<unsigned char>(text[at++]) & 0x3F);
    // The narrowed range applies to the second byte only.
    low = 0x80;
    high = 0xBF;
  }
  return {value, true};
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The shift binds tighter than the or: U+00E9 gives C0 | 3 = C3, then 80 | 29 = A9.
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();)
    if (!read_code_point(bytes, at).well_formed) return false;
  return true;
}

std::string valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string text;
  // Repair can lengthen the text, as a single bad byte becomes the three bytes of U+FFFD; the
  // string grows past this reserve if needed.
  text.reserve(bytes.size() + 8);
  for (std::size_t at = 0; at < bytes.size();) append_utf8(text, read_code_point(bytes, at).value);
  return text;
}

}  // namespace ondalume
