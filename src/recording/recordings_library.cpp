#include "recording/recordings_library.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/folders.hpp"
#include "platform/open_folder.hpp"
#include "recording/file_names.hpp"
#include "recording/messages.hpp"

namespace ondalume {

namespace fs = std::filesystem;
namespace text = recording_messages;

namespace {

struct Listed {
  fs::path file;
  RecordingInfo info;
  std::int64_t seconds;  // since 1970, 0 before it; sorting only
};

std::int64_t unix_seconds(fs::file_time_type time) {
  auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::floor<std::chrono::seconds>(system).time_since_epoch().count();
}

std::string local_minute(std::int64_t seconds) {
  return local_time_text(static_cast<std::time_t>(seconds), "%d/%m/%Y %H:%M");
}

}  // namespace

void to_json(OrderedJson& json, const RecordingInfo& info) {
  json = {{"name", info.name},
          {"path", info.path},
          {"size", info.size},
          {"modifiedAt", info.modified_at}};
}

fs::path default_recordings_dir() {
  return downloads_dir() / "Ondalume";
}

Result<fs::path> resolve_recordings_dir(const std::string& output_dir) {
  fs::path folder = path_from_utf8(output_dir);
  if (!folder.is_absolute()) {
    folder = default_recordings_dir();
    if (!folder.is_absolute()) return fail(text::kNoDownloadsFolder);
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(with_cause(text::kCreateFolderFailed, error.message()));
  return folder;
}

Result<std::vector<RecordingInfo>> list_recordings(const std::string& output_dir,
                                                   AssetScope& assets, RecordingFolders& folders) {
  auto folder = resolve_recordings_dir(output_dir);
  if (!folder) return fail(folder.error());
  folders.remember(folder.value());
  std::error_code error;
  fs::directory_iterator entries(folder.value(), error);
  if (error) return fail(with_cause(text::kReadFolderFailed, error.message()));

  std::vector<Listed> listed;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    if (!has_mp3_extension(entry.path())) continue;
    // Only regular files: a symbolic link named like a recording must not make the file
    // it points to playable, and a folder is no recording.
    std::error_code entry_error;
    if (!entry.is_regular_file(entry_error) || entry.is_symlink(entry_error)) continue;
    auto size = entry.file_size(entry_error);
    if (entry_error) continue;
    auto written = entry.last_write_time(entry_error);
    if (entry_error) continue;
    std::int64_t seconds = unix_seconds(written);
    listed.push_back(
        {entry.path(),
         {path_text(entry.path().filename()), path_text(entry.path()), size, local_minute(seconds)},
         std::max<std::int64_t>(seconds, 0)});
  }
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed& a, const Listed& b) { return a.seconds > b.seconds; });

  std::vector<RecordingInfo> recordings;
  std::vector<fs::path> names;
  recordings.reserve(listed.size());
  names.reserve(listed.size());
  for (auto& item : listed) {
    names.push_back(item.file.filename());
    recordings.push_back(std::move(item.info));
  }
  assets.grant_in_folder(folder.value(), names);
  return recordings;
}

Status delete_recording(const std::string& input_path) {
  fs::path file = path_from_utf8(input_path);
  std::error_code error;
  if (!has_mp3_extension(file) || !fs::is_regular_file(file, error))
    return fail(text::kNotAnMp3ToDelete);
  fs::remove(file, error);
  if (error) return fail(with_cause(text::kDeleteFailed, error.message()));
  return done();
}

Status open_recordings_folder(const std::string& output_dir) {
  auto folder = resolve_recordings_dir(output_dir);
  if (!folder) return fail(folder.error());
  auto opened = open_folder(folder.value());
  if (!opened) return fail(with_cause(text::kOpenFolderFailed, opened.error()));
  return done();
}

}  // namespace ondalume
