// The Windows release's installer as the updater handles it: where the verified download is
// kept, and how the installer is started.
#include "update/installer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program.hpp"
#include "update/messages.hpp"

using namespace ondalume::update;
namespace fs = std::filesystem;

namespace {

class Installer : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = fs::temp_directory_path() /
            ("ondalume-installer-" + std::to_string(ondalume::current_process_id()));
    fs::remove_all(temp_);
    fs::create_directories(temp_);
  }
  void TearDown() override { fs::remove_all(temp_); }

  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  fs::path temp_;
};

}  // namespace

TEST(InstallerArguments, PassiveModeWaitingForTheRunningProgramThenItsOwnArgumentsLast) {
  EXPECT_EQ(installer_arguments(4242, {}),
            (std::vector<std::string>{"/passive", "/waitpid=4242", "/restart"}));
  EXPECT_EQ(installer_arguments(7, {"--serve", "--endpoints", "C:\\Pasta ç\\e.json"}),
            (std::vector<std::string>{"/passive", "/waitpid=7", "/restart", "--serve",
                                      "--endpoints", "C:\\Pasta ç\\e.json"}));
}

TEST_F(Installer, IsSavedAsAnExecutableInTheProgramsOwnFolderReplacingAnEarlierAttempt) {
  auto first = save_installer(temp_, "0.2.9", "an older, longer download");
  ASSERT_TRUE(first.ok()) << first.error();
  auto saved = save_installer(temp_, "0.2.9", "MZ installer");
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved.value(), temp_ / "Ondalume-update" / "Ondalume-0.2.9-setup.exe");
  EXPECT_EQ(read(saved.value()), "MZ installer");
}

TEST_F(Installer, ThatCannotBeSavedOrStartedIsReported) {
  // A file where the folder should be.
  std::ofstream(temp_ / "Ondalume-update") << "in the way";
  auto saved = save_installer(temp_, "0.2.9", "MZ");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().rfind(messages::kInstallFailed, 0), 0u) << saved.error();

  auto started = start_installer(temp_ / "missing-setup.exe", ondalume::current_process_id(), {});
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().rfind(messages::kInstallerNotStarted, 0), 0u) << started.error();
  EXPECT_GT(started.error().size(), std::string(messages::kInstallerNotStarted).size());
}

// Once this version runs, its installer and older ones are done with; a newer one saved by
// another run of the program still waits for that run's restart.
TEST_F(Installer, InstalledVersionsAreRemovedANewerOneStays) {
  for (const char* version : {"0.2.8", "0.3.0", "0.3.1"})
    ASSERT_TRUE(save_installer(temp_, version, "MZ").ok());
  std::ofstream(temp_ / "Ondalume-update" / "notes.txt") << "not an installer";
  EXPECT_TRUE(remove_installed_installers(temp_, "0.3.0"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(temp_ / "Ondalume-update"))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Ondalume-0.3.1-setup.exe", "notes.txt"}));

  fs::remove(temp_ / "Ondalume-update" / "notes.txt");
  EXPECT_TRUE(remove_installed_installers(temp_, "0.3.1"));
  EXPECT_FALSE(fs::exists(temp_ / "Ondalume-update"));       // the emptied folder goes too
  EXPECT_TRUE(remove_installed_installers(temp_, "0.3.1"));  // and nothing there is no error
}
