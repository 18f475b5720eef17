#include "recording/recording_folders.hpp"

#include "core/utf8_path.hpp"
#include "recording/messages.hpp"

namespace ondalume {

namespace fs = std::filesystem;

void RecordingFolders::remember(const fs::path& folder) {
  std::error_code error;
  fs::path canonical = fs::canonical(folder, error);
  if (error) return;
  std::lock_guard lock(mutex_);
  folders_.insert(std::move(canonical));
}

Status RecordingFolders::admit(const std::string& input_path) const {
  const fs::path path = path_from_utf8(input_path);
  const fs::path name = path.filename();
  // The folder is compared after resolving "..", links and doubled separators, the name
  // as it is: it must be a plain name inside that folder.
  if (!path.is_absolute() || name.empty() || name == "." || name == "..")
    return fail(recording_messages::kNotInRecordingsFolder);
  std::error_code error;
  fs::path folder = fs::canonical(path.parent_path(), error);
  std::lock_guard lock(mutex_);
  if (error || !folders_.contains(folder)) return fail(recording_messages::kNotInRecordingsFolder);
  return done();
}

}  // namespace ondalume
