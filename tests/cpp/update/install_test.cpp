// Needs POSIX: file modes, fork and exec

// Putting a package's programs in place of the installed pair, knowing when not to, and
// starting the program again.
#include "update/install.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "signing.hpp"
#include "update/messages.hpp"

using namespace ondalume::update;
using update_testing::read_file;
using update_testing::TempDir;
using update_testing::write_file;
namespace fs = std::filesystem;

namespace {
// Sorted because directory_iterator gives no fixed order, so the result compares directly with a
// list. Temporary files left behind would show up as extra names.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<PackagedProgram> kNewPair = {{"ondalume", "ondalume novo"},
                                               {"ondalume-desktop", "desktop novo"}};

// The old contents differ from kNewPair in both files, so a read tells which version is in place.
void write_old_pair(const fs::path& folder) {
  write_file(folder / "ondalume", "ondalume antigo");
  write_file(folder / "ondalume-desktop", "desktop antigo");
}

void expect_old_pair(const fs::path& folder) {
  EXPECT_EQ(read_file(folder / "ondalume"), "ondalume antigo");
  EXPECT_EQ(read_file(folder / "ondalume-desktop"), "desktop antigo");
}
}  // namespace

TEST(ReplacePrograms, ReplacesBothRealFilesBehindAFolderLinkKeepingTheirPermissions) {
  TempDir dir;
  fs::create_directory(dir.path() / "bin");
  write_old_pair(dir.path() / "bin");
  // The two modes differ, so giving both files the same mode would fail the checks below.
  fs::permissions(dir.path() / "bin" / "ondalume", fs::perms(0750));
  fs::permissions(dir.path() / "bin" / "ondalume-desktop", fs::perms(0755));
  fs::create_directory_symlink(dir.path() / "bin", dir.path() / "atalho");

  // The folder is passed through the link, yet the checks read the real one.
  ASSERT_TRUE(replace_programs_together(dir.path() / "atalho", kNewPair).ok());
  EXPECT_EQ(read_file(dir.path() / "bin" / "ondalume"), "ondalume novo");
  EXPECT_EQ(read_file(dir.path() / "bin" / "ondalume-desktop"), "desktop novo");
  EXPECT_EQ(fs::status(dir.path() / "bin" / "ondalume").permissions() & fs::perms::all,
            fs::perms(0750));
  EXPECT_EQ(fs::status(dir.path() / "bin" / "ondalume-desktop").permissions() & fs::perms::all,
            fs::perms(0755));
  EXPECT_EQ(names_in(dir.path() / "bin"),
            (std::vector<std::string>{"ondalume", "ondalume-desktop"}));  // no temporary left
}

TEST(ReplacePrograms, AMissingProgramReplacesNeither) {
  TempDir dir;
  // Just one of the two programs exists. It must keep its old content even though it could have
  // been replaced by itself.
  write_file(dir.path() / "ondalume", "ondalume antigo");
  auto result = replace_programs_together(dir.path(), kNewPair);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with(messages::kInstallFailed)) << result.error();
  EXPECT_EQ(read_file(dir.path() / "ondalume"), "ondalume antigo");
  // The missing program must not be created either.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"ondalume"});
}

TEST(ReplacePrograms, FailsWithoutTouchingAnythingWhenTheFolderIsNotWritable) {
  TempDir dir;
  write_old_pair(dir.path());
  // Without write permission on the folder, no file in it can be created, renamed or removed.
  fs::permissions(dir.path(), fs::perms(0555));
  // Root writes anywhere, so the attempt runs in a child without privileges.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since after setuid the process may no longer change it. Exit code 2
    // tells a failed drop from a failed check, which gives 1.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    auto result = replace_programs_together(dir.path(), kNewPair);
    bool expected =
        !result.ok() && result.error() == messages::kFolderNotWritable + dir.path().string();
    // The outcome travels as an exit code because the child's memory is its own. _exit also skips
    // destructors, so the child does not clean up the folder the parent still checks.
    _exit(expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expect_old_pair(dir.path());
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"ondalume", "ondalume-desktop"}));
}

TEST(UpdatedBySystem, TheDistributionsFoldersAndUnwritableOnesBelongToThePackageManager) {
  TempDir dir;
  // The second path resolves to /usr/bin/ondalume-desktop, so a plain comparison of its beginning
  // would miss it. The third answer depends on the machine: access also fails when the folder does
  // not exist, which counts as true.
  const std::pair<fs::path, bool> cases[] = {
      {"/usr/bin/ondalume", true},
      {"/usr/lib/ondalume/../../bin/ondalume-desktop", true},
      {"/usr/local/bin/ondalume", ::access("/usr/local/bin", W_OK) != 0},
      {dir.path() / "ondalume", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(updated_by_system(path), expected) << path;
}

TEST(RestartProgram, RunsTheGivenExecutableWithThisProcesssArgumentsAndNoneOfItsDescriptors) {
  TempDir dir;
  fs::path program = dir.path() / "novo";
  // If descriptor 50 is still open in the script, it prints an extra line and the comparison of
  // the output fails.
  write_file(program,
             "#!/bin/sh\nif [ -e /proc/$$/fd/50 ]; then echo descritor herdado; fi\necho \"$@\"\n");
  fs::permissions(program, fs::perms(0755));
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    // dup2 leaves close-on-exec off on the copy, so 50 would survive exec unless restart_program
    // deals with it.
    dup2(out[1], 50);  // like a listening socket opened without close-on-exec
    restart_program(program);
    // Reached if restart_program returns, which means the program was not started; the exit status
    // check then fails.
    _exit(127);
  }
  // While the parent held this end, the read loop below would not see the end of the output.
  close(out[1]);
  std::string printed;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The script prints the arguments after the program name: ours.
  std::string cmdline = read_file("/proc/self/cmdline");
  std::string expected;
  // The arguments in cmdline end in zero bytes, and the search starts past the first, the program
  // name. "t\0--x\0y\0" gives "--x y"; with no arguments the loop does not run and the script
  // prints an empty line.
  for (size_t start = cmdline.find('\0') + 1; start < cmdline.size();) {
    size_t end = cmdline.find('\0', start);
    expected += (expected.empty() ? "" : " ") + cmdline.substr(start, end - start);
    start = end + 1;
  }
  EXPECT_EQ(printed, expected + "\n");

  // A failed start comes back as an error to the caller, so this call can run in the test process
  // itself.
  EXPECT_EQ(restart_program("/nao/existe").error(),
            std::string(messages::kRestartFailed) + "No such file or directory");
}
