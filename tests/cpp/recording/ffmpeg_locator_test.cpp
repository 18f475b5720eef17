// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// Where FFmpeg is looked for, first match wins.
#include "recording/ffmpeg_locator.hpp"

#include <gtest/gtest.h>

#include "recording/recording_fixture.hpp"

using namespace ondalume;
using namespace recording_testing;

TEST(FindFfmpeg, TriesTheVariableThenTheResourceFolderThenTheExecutableFolderThenPath) {
  ScratchDir dir;
  fs::create_directories(dir / "resources");
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "a folder");
  fs::create_directories(dir / "folders" / "ffmpeg");  // a folder named like the program
  write_file(dir / "my ffmpeg copy", "");
  const FfmpegPlaces both{dir / "resources", dir / "bin"};
  const std::string resource_copy = (dir / "resources" / "ffmpeg").string();
  const std::string beside_copy = (dir / "bin" / "ffmpeg").string();
  write_file(resource_copy, "");
  write_file(beside_copy, "");

  struct Case {
    std::optional<std::string> variable;
    FfmpegPlaces places;
    std::string expected;
  };
  const Case cases[] = {
      {(dir / "my ffmpeg copy").string(), both, (dir / "my ffmpeg copy").string()},
      {(dir / "a folder").string(), both, resource_copy},
      {(dir / "missing").string(), both, resource_copy},
      {std::string("\xff\xfe"), both, resource_copy},
      {std::nullopt, {std::nullopt, dir / "bin"}, beside_copy},
      {std::nullopt, {dir / "folders", dir / "folders"}, "ffmpeg"},
      {std::nullopt, {}, "ffmpeg"},
  };
  for (const auto& c : cases) {
    ScopedEnv variable("ONDALUME_FFMPEG", c.variable);
    EXPECT_EQ(find_ffmpeg(c.places), c.expected) << c.variable.value_or("(unset)");
  }
}

TEST(FindFfmpeg, TheInstalledLayoutPutsResourcesUnderShareBesideBin) {
  auto places = default_ffmpeg_places();
  ASSERT_TRUE(places.executable_dir);
  EXPECT_EQ(*places.executable_dir, fs::canonical("/proc/self/exe").parent_path());
  EXPECT_EQ(*places.resource_dir, places.executable_dir->parent_path() / "share" / "ondalume");
}
