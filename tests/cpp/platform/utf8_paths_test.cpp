// Text is UTF-8 inside the program and paths are the system's own: bytes on Linux, UTF-16 on
// Windows. Accented names must survive every crossing, from JSON and the command line to the
// file system and back.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/asset_scope.hpp"
#include "core/utf8_path.hpp"
#include "platform/program.hpp"
#include "recording/file_names.hpp"
#include "recording/recording_folders.hpp"
#include "recording/recordings_library.hpp"
#include "support/run_program.hpp"

using namespace ondalume;
namespace fs = std::filesystem;

namespace {

const std::string kFolderName = "Gravações de Ação ♫";
const std::string kRecordingName = "Rádio Ação FM – Canção - 2026-12-17 21-30.mp3";

class Utf8Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> count{0};
    scratch_ =
        fs::temp_directory_path() /
        ("ondalume-utf8-" + std::to_string(current_process_id()) + "-" + std::to_string(count++));
    folder_ = scratch_ / path_from_utf8(kFolderName);
    fs::create_directories(folder_);
    std::ofstream(folder_ / path_from_utf8(kRecordingName)) << "ID3";
  }
  void TearDown() override { fs::remove_all(scratch_); }

  std::string folder_text() const { return utf8_of_path(folder_); }

  fs::path scratch_;
  fs::path folder_;
};

}  // namespace

TEST_F(Utf8Paths, NamesRoundTripBetweenTextAndTheFileSystem) {
  // The name on disk is the one the text gave, not its bytes read in another code page.
  std::vector<std::string> on_disk;
  for (const auto& entry : fs::directory_iterator(folder_))
    on_disk.push_back(utf8_of_path(entry.path().filename()));
  EXPECT_EQ(on_disk, std::vector<std::string>{kRecordingName});
  EXPECT_EQ(name_stem(folder_ / path_from_utf8(kRecordingName)),
            kRecordingName.substr(0, kRecordingName.size() - 4));

  // A new recording's name, made from the station's name, lands on disk as written.
  auto free = first_free_mp3(folder_, recording_stem("Rádio Ação FM", 0),
                             [](int i) { return i == 1 ? "" : " " + std::to_string(i); });
  ASSERT_TRUE(free);
  EXPECT_EQ(utf8_of_path(free->parent_path()), folder_text());
  EXPECT_EQ(utf8_of_path(free->filename()).rfind("Rádio Ação FM - ", 0), 0u) << utf8_of_path(*free);
}

TEST_F(Utf8Paths, ListRecordingsReadsAFolderWithAccents) {
  AssetScope assets;
  RecordingFolders folders;
  auto listed = list_recordings(folder_text(), assets, folders);
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0].name, kRecordingName);
  EXPECT_EQ(listed.value()[0].path, utf8_of_path(folder_ / path_from_utf8(kRecordingName)));
  EXPECT_TRUE(folders.admit(listed.value()[0].path));
}

// The whole program: an argument with accents on its command line, and `--stdio` lines that
// end in LF alone.
TEST_F(Utf8Paths, TheProgramTakesAccentedArgumentsAndWritesLfLines) {
  const std::string args = nlohmann::json({{"outputDir", folder_text()}}).dump();
  auto call = testing_support::run_ondalume({"--call", "list_recordings", args});
  ASSERT_EQ(call.exit_code, 0) << call.out << call.err;
  auto result = nlohmann::json::parse(call.out);
  ASSERT_EQ(result.size(), 1u) << call.out;
  EXPECT_EQ(result[0]["name"], kRecordingName);

  const std::string request =
      nlohmann::json(
          {{"id", 1}, {"cmd", "list_recordings"}, {"args", {{"outputDir", folder_text()}}}})
          .dump() +
      "\n";
  auto stdio = testing_support::run_ondalume({"--stdio"}, request);
  EXPECT_EQ(stdio.exit_code, 0) << stdio.err;
  EXPECT_EQ(stdio.out.find('\r'), std::string::npos) << stdio.out;
  ASSERT_FALSE(stdio.out.empty());
  EXPECT_EQ(stdio.out.back(), '\n');
  auto reply = nlohmann::json::parse(stdio.out.substr(0, stdio.out.find('\n')));
  EXPECT_EQ(reply["ok"][0]["name"], kRecordingName) << stdio.out;
}
