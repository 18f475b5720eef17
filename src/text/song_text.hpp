#pragma once
// How a song text such as "Artista - Musica" is told apart into artist and title. Used by
// the stream metadata reader and the daily ranking.
#include <string>
#include <string_view>

namespace ondalume {

struct SongText {
  std::string artist;  // empty when the text has no separator
  std::string title;   // the whole text when it has no separator
};

// Splits at the first " - ", else at the first " – " (EN DASH between spaces); both parts
// are trimmed of Unicode white space.
SongText split_song_text(std::string_view text);

// Removes Unicode white space from both ends of UTF-8 text.
std::string trim_unicode_space(std::string_view text);

}  // namespace ondalume
