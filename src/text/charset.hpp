#pragma once
// Turns text of unknown encoding into UTF-8, the way radio servers send it: UTF-8 when the
// bytes are clean UTF-8, else the encoding a byte-order mark names, else windows-1252 (the
// usual encoding of Brazilian stations that do not send UTF-8).
#include <string>
#include <string_view>

namespace ondalume {

// True when `bytes` is well-formed UTF-8 that holds no U+FFFD replacement character (a
// U+FFFD means the text was already mangled by someone else's decoder).
bool is_clean_utf8(std::string_view bytes);

enum class ByteOrder { LittleEndian, BigEndian };

// Decodes UTF-16 code units; unpaired surrogates and a final odd byte become U+FFFD.
std::string decode_utf16(std::string_view bytes, ByteOrder order);

// Every byte maps to one character; bytes windows-1252 leaves undefined map to the C1
// control of the same number, as web browsers do.
std::string decode_windows_1252(std::string_view bytes);

// True when `bytes` begins with a UTF-16 byte-order mark (FF FE or FE FF).
bool starts_with_utf16_bom(std::string_view bytes);

// Clean UTF-8 as it is; else by byte-order mark (EF BB BF, FF FE, FE FF; the mark is
// removed); else windows-1252. Ill-formed sequences become U+FFFD.
std::string decode_text(std::string_view bytes);

}  // namespace ondalume
