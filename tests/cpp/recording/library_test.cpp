// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// The recordings folder: resolving it, listing its MP3 files, deleting one, opening it.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/asset_scope.hpp"
#include "recording/messages.hpp"
#include "recording/recording_fixture.hpp"
#include "recording/recordings_library.hpp"
#include "support/run_program.hpp"

using namespace ondalume;
using namespace recording_testing;
using testing_support::run_ondalume;
namespace text = ondalume::recording_messages;

namespace {

void set_mtime(const fs::path& path, std::int64_t unix_seconds) {
  auto time = std::chrono::sys_seconds(std::chrono::seconds(unix_seconds));
  fs::last_write_time(path, std::chrono::file_clock::from_sys(time));
}

// A file manager stand-in on PATH: logs its argument and its process id, and chatters on
// its standard output as real ones do.
fs::path write_xdg_open(const fs::path& folder) {
  fs::create_directories(folder);
  // The pid file appears whole (renamed into place), so a reader never sees it empty; PATH
  // holds only this folder, hence /bin/mv.
  const std::string pid = (folder / "pid").string();
  write_file(folder / "xdg-open", "#!/bin/sh\necho 'abrindo...'\nprintf '%s' \"$1\" > '" +
                                      (folder / "opened").string() + "'\necho $$ > '" + pid +
                                      ".part' && /bin/mv '" + pid + ".part' '" + pid + "'\n");
  fs::permissions(folder / "xdg-open", fs::perms::owner_all);
  return folder;
}

bool wait_for(const fs::path& file) {
  for (int i = 0; i < 150 && !fs::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return fs::exists(file);
}

}  // namespace

TEST(RecordingsFolder, AnythingButAnAbsolutePathSelectsDownloadsOndalumeAndFoldersAreCreated) {
  for (const char* setting : {"", "Downloads\\Ondalume", "gravacoes/minhas"}) {
    ScratchDir home;
    auto run = run_ondalume(
        {"--call", "list_recordings", nlohmann::json({{"outputDir", setting}}).dump()}, "",
        {{"HOME", home.path().string()}, {"XDG_CONFIG_HOME", (home / "config").string()}});
    EXPECT_EQ(run.exit_code, 0) << setting << run.out << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out), nlohmann::json::array());
    EXPECT_TRUE(fs::is_directory(home / "Downloads" / "Ondalume")) << setting;
    EXPECT_FALSE(fs::exists(home / "gravacoes"));
  }
  ScratchDir dir;
  auto nested = resolve_recordings_dir((dir / "a" / "b c" / "d").string());
  ASSERT_TRUE(nested);
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b c" / "d"));

  write_file(dir / "plain file", "");
  EXPECT_EQ(resolve_recordings_dir((dir / "plain file" / "sub").string()).error(),
            std::string(text::kCreateFolderFailed) + ": Not a directory");
}

TEST(RecordingsFolder, TheDefaultFollowsTheDownloadsFolderTheDesktopNames) {
  ScratchDir home;
  ScopedEnv home_env("HOME", home.path().string());
  ScopedEnv config_env("XDG_CONFIG_HOME", (home / "config").string());
  fs::create_directories(home / "config");
  const fs::path h = home.path();
  const std::pair<const char*, fs::path> cases[] = {
      {nullptr, h / "Downloads"},  // no user-dirs.dirs at all
      {"# escrito por "
       "xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Musicas\"\nXDG_DOWNLOAD_DIR=\"$HOME/"
       "Baixados\"\n",
       h / "Baixados"},
      {"XDG_DOWNLOAD_DIR=\"/srv/arquivos\"\n", "/srv/arquivos"},
      {"  XDG_DOWNLOAD_DIR = \"$HOME/Meus \\\"downloads\\\"\"\n", h / "Meus \"downloads\""},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", h},  // the home folder itself, as xdg-user-dirs writes it
      {"XDG_DOWNLOAD_DIR=\"$HOME/Baixados\"\nXDG_DOWNLOAD_DIR=\"$HOME/Novos\"\n", h / "Novos"},
      // what xdg-user-dirs never writes names no folder
      {"XDG_DOWNLOAD_DIR=\"Baixados\"\nXDG_DOWNLOAD_DIR=\"$HOMEBaixados\"\nXDG_DOWNLOAD_DIR=\"$"
       "HOME/sem fim\n"
       "XDG_DOWNLOAD_DIRS=\"/outro\"\n",
       h / "Downloads"},
  };
  for (const auto& [dirs_file, expected] : cases) {
    SCOPED_TRACE(dirs_file ? dirs_file : "no file");
    fs::remove(home / "config" / "user-dirs.dirs");
    if (dirs_file) write_file(home / "config" / "user-dirs.dirs", dirs_file);
    EXPECT_EQ(default_recordings_dir(), expected / "Ondalume");
  }
}

TEST(RecordingsList, OnlyMp3FilesNewestFirstWithListingSizesAndLocalMinutes) {
  ScratchDir dir;
  ScopedEnv zone("TZ", "<-03>3");
  const fs::path folder = dir / "rec";
  fs::create_directories(folder / "folder.mp3");
  write_file(dir / "secret.txt", "not a recording");
  fs::create_symlink(dir / "secret.txt", folder / "link.mp3");
  const std::pair<const char*, std::int64_t> files[] = {
      {"a.MP3", 1714583159},                                    // 01/05/2024 14:05 at UTC-3
      {"b.mp3", 1714583159 + 3600}, {"old.Mp3", -86400 * 400},  // before 1970: sorts last
      {"same1.mp3", 1700000000},    {"same2.mp3", 1700000000},
      {"c.wav", 1800000000},        {"d.mp3.txt", 1800000000},
  };
  int size = 1;
  for (const auto& [name, time] : files) {
    write_file(folder / name, std::string(size++ * 100, 'x'));
    set_mtime(folder / name, time);
  }
  // Entries of the same second keep the order the folder lists them in.
  std::vector<std::string> same_second;
  for (const auto& entry : fs::directory_iterator(folder)) {
    auto name = entry.path().filename().string();
    if (name.starts_with("same")) same_second.push_back(name);
  }

  AssetScope assets;
  RecordingFolders folders;
  auto listed = list_recordings(folder.string(), assets, folders);
  ASSERT_TRUE(listed) << listed.error();
  std::vector<std::string> names;
  for (const auto& info : listed.value()) names.push_back(info.name);
  EXPECT_EQ(names, (std::vector<std::string>{"b.mp3", "a.MP3", same_second[0], same_second[1],
                                             "old.Mp3"}));

  OrderedJson a = listed.value()[1];
  EXPECT_EQ(a, (OrderedJson{{"name", "a.MP3"},
                            {"path", (folder / "a.MP3").string()},
                            {"size", 100},
                            {"modifiedAt", "01/05/2024 14:05"}}));
  EXPECT_EQ(listed.value()[0].modified_at, "01/05/2024 15:05");

  for (const auto& info : listed.value()) EXPECT_TRUE(assets.allows(info.path)) << info.name;
  EXPECT_FALSE(assets.allows(folder / "link.mp3"));
  EXPECT_FALSE(assets.allows(dir / "secret.txt"));
  EXPECT_FALSE(assets.allows(folder / "c.wav"));
}

TEST(RecordingsDelete, OnlyAnExistingMp3FileIsDeleted) {
  ScratchDir dir;
  write_file(dir / "Tom.MP3", "audio");
  write_file(dir / "Tom.wav", "audio");
  fs::create_directories(dir / "folder.mp3");
  for (const fs::path& bad :
       {dir / "missing.mp3", dir / "folder.mp3", dir / "Tom.wav", fs::path()}) {
    auto refused = delete_recording(bad.string());
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error(),
              "A grava\u00e7\u00e3o selecionada n\u00e3o \u00e9 um arquivo MP3 v\u00e1lido.");
  }
  EXPECT_TRUE(fs::exists(dir / "folder.mp3"));
  EXPECT_TRUE(fs::exists(dir / "Tom.wav"));
  EXPECT_TRUE(delete_recording((dir / "Tom.MP3").string()));
  EXPECT_FALSE(fs::exists(dir / "Tom.MP3"));
}

TEST(RecordingsOpen, TheFileManagerGetsTheCreatedFolderAndIsNotLeftAsAZombie) {
  ScratchDir dir;
  const fs::path tools = write_xdg_open(dir / "tools");
  {
    ScopedEnv path("PATH", tools.string());
    ASSERT_TRUE(open_recordings_folder((dir / "new folder").string()));
  }
  EXPECT_TRUE(fs::is_directory(dir / "new folder"));
  ASSERT_TRUE(wait_for(tools / "pid"));
  EXPECT_EQ(read_file(tools / "opened"), (dir / "new folder").string());
  const fs::path child = "/proc/" + std::to_string(std::stoi(read_file(tools / "pid")));
  for (int i = 0; i < 150 && fs::exists(child); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(fs::exists(child)) << "the file manager's process was never reaped";
}

TEST(RecordingsOpen, ThroughTheCommandTheDefaultFolderIsOpenedOrTheStartFailureShown) {
  ScratchDir home;
  const fs::path tools = write_xdg_open(home / "tools");
  const std::map<std::string, std::string> env = {{"HOME", home.path().string()},
                                                  {"XDG_CONFIG_HOME", (home / "config").string()}};
  auto with_path = [&](const std::string& path) {
    auto e = env;
    e["PATH"] = path;
    return e;
  };
  auto opened = run_ondalume({"--call", "open_recordings_folder", R"({"outputDir":""})"}, "",
                             with_path(tools.string()));
  EXPECT_EQ(opened.exit_code, 0) << opened.out;
  EXPECT_EQ(opened.out, "null\n") << "the file manager's output must not mix with the answer";
  ASSERT_TRUE(wait_for(tools / "pid"));
  EXPECT_EQ(read_file(tools / "opened"), (home / "Downloads" / "Ondalume").string());

  auto failed = run_ondalume({"--call", "open_recordings_folder", R"({"outputDir":""})"}, "",
                             with_path((home / "nowhere").string()));
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(nlohmann::json::parse(failed.out),
            "Nao foi possivel abrir a pasta: No such file or directory");
}
