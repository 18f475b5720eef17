/*
 * Checks how a line of song text is split into artist and title, and how Unicode white space is
 * trimmed from its ends.
 */
#include "text/song_text.hpp"

#include <gtest/gtest.h>

using ondalume::split_song_text;
using ondalume::trim_unicode_space;

TEST(SongText, SplitsAtTheFirstSeparatorOnly) {
  struct Case {
    const char* text;
    const char* artist;
    const char* title;
  };
  // Without a separator the whole text becomes the title and the artist stays empty. Both parts
  // are expected trimmed.
  const Case cases[] = {
      {"Artista - Musica", "Artista", "Musica"},
      {"A - B - C", "A", "B - C"},
      {"Artista \xE2\x80\x93 Musica", "Artista", "Musica"},  // EN DASH between spaces
      {"X \xE2\x80\x93 Y - Z", "X \xE2\x80\x93 Y", "Z"},     // a hyphen wins over a dash
      {"Ana-Maria", "", "Ana-Maria"},                        // no spaces, no split
      {"Sem separador", "", "Sem separador"},
      {"  Artista   -   Musica  ", "Artista", "Musica"},
      {" - Musica", "", "Musica"},
  };
  for (const auto& c : cases) {
    auto song = split_song_text(c.text);
    EXPECT_EQ(song.artist, c.artist) << c.text;
    EXPECT_EQ(song.title, c.title) << c.text;
  }
}

// The byte FF is not valid UTF-8, so it must count as text: the spaces outside it go, those inside
// stay.
TEST(SongText, TrimsUnicodeWhiteSpaceButKeepsInvalidBytes) {
  EXPECT_EQ(trim_unicode_space("\xC2\xA0\t Olá \xE3\x80\x80"), "Olá");  // NBSP, ideographic space
  EXPECT_EQ(trim_unicode_space("   "), "");
  EXPECT_EQ(trim_unicode_space(" \xFF x \xFF "), "\xFF x \xFF");
}
