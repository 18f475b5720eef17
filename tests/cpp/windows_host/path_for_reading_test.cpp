// The recordings folder as a Windows user reads it in the page: backslashes, from the profile
// folder down.
#include <gtest/gtest.h>

#include "core/utf8_path.hpp"
#include "shell/page_config.hpp"

using namespace ondalume;

TEST(PathForReading, ShowsWindowsFoldersWithBackslashesFromTheProfileDown) {
  const auto home = path_from_utf8("C:\\Users\\Ana");
  const struct {
    const char* path;
    const char* shown;
  } cases[] = {
      {"C:\\Users\\Ana\\Downloads\\Ondalume", "Downloads\\Ondalume"},
      {"C:/Users/Ana/M\xC3\xBAsica/R\xC3\xA1"
       "dio",
       "M\xC3\xBAsica\\R\xC3\xA1"
       "dio"},
      {"D:\\Grava\xC3\xA7\xC3\xB5"
       "es",
       "D:\\Grava\xC3\xA7\xC3\xB5"
       "es"},
      {"C:\\Users\\Ana", "C:\\Users\\Ana"},
      {"C:\\Users\\Anabela\\Downloads", "C:\\Users\\Anabela\\Downloads"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(path_for_reading(path_from_utf8(c.path), home), c.shown) << c.path;
}
