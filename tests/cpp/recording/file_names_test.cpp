// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// How recordings are named from a station name and the local time.
#include "recording/file_names.hpp"

#include <gtest/gtest.h>

#include "recording/recording_fixture.hpp"

using namespace ondalume;

TEST(StationPart, ReservedAndControlCharactersBecomeUnderscoresAndTheEndsAreTidied) {
  const std::pair<std::string, std::string> cases[] = {
      {"R\u00e1dio: A/B?", "R\u00e1dio_ A_B_"},
      {"<>:\"/\\|?*", "_________"},
      {"Tab\there\x7f|C1\u0085", "Tab_here__C1_"},
      {"Nova FM. ", "Nova FM"},
      {"  \u00a0Nova FM...  . ", "Nova FM"},
      {" . .. ", "Radio"},
      {"", "Radio"},
      {"Mix..FM", "Mix..FM"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(station_part(name), expected) << name;
}

TEST(RecordingStem, JoinsTheStationPartAndTheLocalMinute) {
  recording_testing::ScopedEnv zone("TZ", "<-03>3");
  // 2024-05-01 17:05:59 UTC is 14:05 at UTC-3.
  EXPECT_EQ(recording_stem("Nova FM", 1714583159), "Nova FM - 2024-05-01 14-05");
}
