// Needs POSIX: symbolic links

#include "core/asset_scope.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

TEST(AssetScope, ServesOnlyTheGrantedFileHoweverItsPathIsWritten) {
  // The process id in the name keeps runs at the same time from sharing a folder.
  fs::path dir = fs::temp_directory_path() / ("asset-scope-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "rec");
  std::ofstream(dir / "rec" / "a.mp3") << "a";
  std::ofstream(dir / "rec" / "b.mp3") << "b";
  std::ofstream(dir / "secret.txt") << "s";
  // The link sits beside the granted file but leads to one outside the folder.
  fs::create_symlink(dir / "secret.txt", dir / "rec" / "link.mp3");

  ondalume::AssetScope scope;
  scope.grant(dir / "rec" / "a.mp3");
  scope.grant("relative/never.mp3");

  EXPECT_TRUE(scope.allows(dir / "rec" / "a.mp3"));
  EXPECT_TRUE(scope.allows(dir / "rec" / ".." / "rec" / "a.mp3"));
  // The path is joined as text because the / operator would not produce the doubled slash.
  EXPECT_TRUE(scope.allows(fs::path(dir.string() + "//rec/./a.mp3")));
  EXPECT_FALSE(scope.allows(dir / "rec" / "b.mp3"));
  // The path begins in the granted file's folder, then climbs out of it.
  EXPECT_FALSE(scope.allows(dir / "rec" / ".." / "secret.txt"));
  EXPECT_FALSE(scope.allows(dir / "rec" / "link.mp3"));
  EXPECT_FALSE(scope.allows(dir / "rec"));
  EXPECT_FALSE(scope.allows("relative/never.mp3"));
  EXPECT_FALSE(scope.allows(""));

  // Granting by folder: only plain names directly inside it.
  ondalume::AssetScope listed;
  // The folder is written with a detour, yet b.mp3 is found by its plain path. The other two names
  // contain a slash and grant nothing.
  listed.grant_in_folder(dir / "rec" / ".." / "rec", {"b.mp3", "../secret.txt", "sub/a.mp3"});
  EXPECT_TRUE(listed.allows(dir / "rec" / "b.mp3"));
  EXPECT_FALSE(listed.allows(dir / "secret.txt"));
  EXPECT_FALSE(listed.allows(dir / "rec" / "a.mp3"));
  fs::remove_all(dir);
}
