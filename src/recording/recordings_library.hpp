#pragma once
// The recordings folder as the UI sees it. The backend never remembers the folder: every
// call carries the UI's folder setting, resolved the same way each time.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/asset_scope.hpp"
#include "core/ordered_json.hpp"
#include "core/result.hpp"
#include "recording/recording_folders.hpp"

namespace ondalume {

struct RecordingInfo {
  std::string name;
  std::string path;
  std::uint64_t size = 0;
  std::string modified_at;  // local time, "%d/%m/%Y %H:%M"
};
void to_json(OrderedJson& json, const RecordingInfo& info);

// An absolute `output_dir` (taken verbatim) is used as is; anything else selects
// <Downloads>/Ondalume. The folder is created with its parents.
// The folder a setting that is not an absolute path stands for: "Ondalume" in Downloads.
std::filesystem::path default_recordings_dir();
Result<std::filesystem::path> resolve_recordings_dir(const std::string& output_dir);

// The folder's MP3 files (regular files whose extension is "mp3" in any case), newest
// first; files written in the same second keep the listing's order. Each listed file is
// granted in `assets` so the page may play it, and the folder joins `folders`.
Result<std::vector<RecordingInfo>> list_recordings(const std::string& output_dir,
                                                   AssetScope& assets, RecordingFolders& folders);

Status delete_recording(const std::string& input_path);

// Resolves (and creates) the folder, then shows it in the file manager.
Status open_recordings_folder(const std::string& output_dir);

}  // namespace ondalume
