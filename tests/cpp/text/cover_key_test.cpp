#include "text/cover_key.hpp"

#include <gtest/gtest.h>

using ondalume::cover_key;
using ondalume::fnv1a64_hex;
using ondalume::normalize_cover_text;

TEST(CoverKey, NormalisesByFullLowerCaseAndUnicodeAlphanumerics) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Banda Azul", "bandaazul"},
      {"BANDA-AZUL!", "bandaazul"},
      {"Canção do Mar", "cançãodomar"},  // accents stay
      {"CANÇÃO DO MAR!", "cançãodomar"},
      {"Stra\xC3\x9F"
       "e",
       "stra\xC3\x9F"
       "e"},                               // sharp s is already lower case
      {"GRO\xE1\xBA\x9E", "gro\xC3\x9F"},  // capital sharp s (U+1E9E) -> ß
      {"\xC4\xB0stanbul", "istanbul"},     // İ -> i + U+0307, the mark is dropped
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",
       "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // ΟΔΟΣ -> οδος, final sigma
      {"\xCE\xA3", "\xCF\x83"},              // a sigma alone ends no word: σ
      {"\xCE\x91\xCE\xA3\xCE\x91 \xCE\x91\xCE\xA3\xCC\x81",
       "\xCE\xB1\xCF\x83\xCE\xB1\xCE\xB1\xCF\x82"},  // ΑΣΑ ΑΣ́: inside a word σ, before a mark ς
      {"Cafe\xCC\x81", "cafe"},                      // a combining acute accent is not a letter
      {"\xCE\xB1\xCD\x85", "\xCE\xB1\xCD\x85"},  // U+0345 is a mark yet Alphabetic: kept
      {"N\xC2\xBA 2 \xE2\x85\xAB \xC2\xBD",
       "n\xC2\xBA"
       "2\xE2\x85\xBB\xC2\xBD"},                           // Nº 2 Ⅻ ½ -> nº2ⅻ½
      {"AC/DC \xF0\x9F\x8E\xB8 (ao vivo)", "acdcaovivo"},  // symbols and emoji are dropped
      {"ok\xFF\xFE", "ok"},                                // ill-formed UTF-8 is dropped
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_cover_text(c.text), c.expected) << c.text;
}

TEST(CoverKey, HashesWithFnv1a64AsSixteenHexDigits) {
  // Published FNV-1a test vectors, plus one whose hash needs the zero padding.
  EXPECT_EQ(fnv1a64_hex(""), "cbf29ce484222325");
  EXPECT_EQ(fnv1a64_hex("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(fnv1a64_hex("foobar"), "85944171f73967e8");
  EXPECT_EQ(fnv1a64_hex("aa"), "089c4307b54596b7");
}

TEST(CoverKey, SameSongInAnySpellingSharesOneKey) {
  const std::string key = cover_key("Banda Azul", "Canção do Mar");
  EXPECT_EQ(key, "21ebc82634c49289");  // FNV-1a of "bandaazul|cançãodomar"
  EXPECT_EQ(cover_key("banda azul", "CANÇÃO DO MAR!"), key);
  EXPECT_NE(cover_key("Banda Azul", "Cancao do Mar"), key);
  // The separator keeps artist and title apart.
  EXPECT_NE(cover_key("ab", "c"), cover_key("a", "bc"));
}
