#pragma once
// The name under which a song's cover is kept in the cover cache. Two spellings of the same
// song ("Banda Azul" / "BANDA-AZUL!") must land on the same file, so artist and title are
// reduced to their lower-case letters and digits before hashing.
#include <cstdint>
#include <string>
#include <string_view>

namespace ondalume {

// Full Unicode lower-case mapping, then only the characters that are alphabetic or numeric
// in the Unicode sense; accents stay. Ill-formed UTF-8 sequences are dropped.
std::string normalize_cover_text(std::string_view text);

// 64-bit FNV-1a of the bytes, as 16 lower-case hexadecimal digits.
std::string fnv1a64_hex(std::string_view bytes);

// fnv1a64_hex(normalised artist + "|" + normalised title).
std::string cover_key(std::string_view artist, std::string_view title);

}  // namespace ondalume
