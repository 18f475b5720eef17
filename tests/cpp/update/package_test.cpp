// Needs POSIX: symbolic links

// Reading the update package: exactly the three programs, or nothing at all.
#include "update/package.hpp"

#include <gtest/gtest.h>

#include <array>

#include "signing.hpp"
#include "update/messages.hpp"

using namespace ondalume::update;
using update_testing::make_package;
using update_testing::new_program;
using update_testing::tar_gz;
using update_testing::TempDir;
using update_testing::write_file;
namespace fs = std::filesystem;
namespace msg = ondalume::update::messages;

// The same three programs are packed in four ways, and the reader must give the same list for
// each.
TEST(UpdatePackage, GivesEveryProgramInTheirOrderHoweverTarNamedThem) {
  TempDir folder;
  for (const char* name : {"ondalume-desktop", "ondalume-web", "ondalume"})
    write_file(folder.path() / name, new_program(name));
  // Packing "." adds an entry for the folder itself and puts ./ before each name; both must be
  // accepted. The --format=pax item travels in the member list, but tar takes it as an option.
  for (const std::string& archive :
       {make_package(), tar_gz(folder.path(), {"ondalume-desktop", "ondalume-web", "ondalume"}),
        tar_gz(folder.path(), {"."}),
        tar_gz(folder.path(), {"--format=pax", "ondalume", "ondalume-web", "ondalume-desktop"})}) {
    auto programs = read_update_package(archive);
    ASSERT_TRUE(programs.ok()) << programs.error();
    ASSERT_EQ(programs.value().size(), 3u);
    // The order is fixed by this array and not by the archive, whose second form lists the
    // programs backwards.
    for (std::size_t i = 0; i < 3; ++i) {
      const char* name = std::array{"ondalume", "ondalume-web", "ondalume-desktop"}[i];
      EXPECT_EQ(programs.value()[i].name, name);
      // new_program keeps its random bytes per name for the whole run, so a second call gives what
      // was packed.
      EXPECT_EQ(programs.value()[i].bytes, new_program(name));
    }
  }
}

TEST(UpdatePackage, RefusesAnythingButTheThreeProgramsAsRegularFiles) {
  TempDir folder;
  const fs::path f = folder.path();
  write_file(f / "ondalume", "novo");
  write_file(f / "ondalume-web", "novo");
  write_file(f / "ondalume-desktop", "novo");
  write_file(f / "leia-me.txt", "texto");
  fs::create_directory(f / "bin");
  write_file(f / "bin" / "ondalume-desktop", "novo");
  fs::create_directory(f / "link");
  // The link sits in a folder of its own so that its entry can carry a program's exact name; only
  // its type is wrong. tar stores the link and not the file it points to.
  fs::create_symlink("/bin/sh", f / "link" / "ondalume-desktop");
  const std::string package = make_package();
  // Each case holds its name, the archive, and the part of the error that follows kBadPackage.
  const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
      {"one program missing",
       {tar_gz(f, {"ondalume", "ondalume-web"}),
        std::string(msg::kPackageMissingProgram) + "ondalume-desktop"}},
      {"a file besides them",
       {tar_gz(f, {"ondalume", "ondalume-web", "ondalume-desktop", "leia-me.txt"}),
        std::string(msg::kPackageUnexpectedEntry) + "leia-me.txt"}},
      {"a program in a folder",
       {tar_gz(f, {"ondalume", "ondalume-web", "bin/ondalume-desktop"}),
        std::string(msg::kPackageUnexpectedEntry) + "bin/ondalume-desktop"}},
      {"a program that is a link",
       {tar_gz(f / "link", {"ondalume-desktop"}),
        std::string(msg::kPackageUnexpectedEntry) + "ondalume-desktop"}},
      {"a program twice",
       {tar_gz(f, {"ondalume", "ondalume", "ondalume-web", "ondalume-desktop"}),
        std::string(msg::kPackageUnexpectedEntry) + "ondalume"}},
      {"a cut archive", {package.substr(0, package.size() / 2), msg::kPackageDamaged}},
      {"not gzip", {"programa novo", msg::kPackageDamaged}},
  };
  // Comparing the full message also checks which entry is blamed: for a program packed twice it is
  // the repeated name, and for one in a folder the whole path.
  for (const auto& [name, archive_and_error] : cases) {
    SCOPED_TRACE(name);
    auto programs = read_update_package(archive_and_error.first);
    ASSERT_FALSE(programs.ok());
    EXPECT_EQ(programs.error(), msg::kBadPackage + archive_and_error.second);
  }
}
