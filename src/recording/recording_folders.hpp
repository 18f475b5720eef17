#pragma once
// The folders that hold this program's recordings: those it has listed or recorded into since
// it started. A page may delete or cut only a file directly inside one of them, so a page
// that holds the bridge cannot reach the user's other files through these commands.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "core/result.hpp"

namespace ondalume {

class RecordingFolders {
 public:
  // Folders are kept in canonical form; one that cannot be resolved is not kept.
  void remember(const std::filesystem::path& folder);
  // Whether `input_path` names an entry directly inside a remembered folder; the refusal
  // otherwise. Nothing on disk is changed either way.
  Status admit(const std::string& input_path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> folders_;
};

}  // namespace ondalume
