#pragma once
// The update package: one gzip-compressed tar archive holding the three programs, `ondalume`,
// `ondalume-web` and `ondalume-desktop`, signed as one file, so that they always come from the
// same release.
// The publisher makes it with packaging/make-update-package.sh.
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace ondalume::update {

// The programs a package replaces, as named in the archive and beside each other on disk.
inline constexpr const char* kPackagePrograms[] = {"ondalume", "ondalume-web", "ondalume-desktop"};

struct PackagedProgram {
  std::string name;  // one of kPackagePrograms
  std::string bytes;
};

// The programs, in the order of kPackagePrograms. Anything else in the archive (another name,
// a folder path, a link, a device) makes the whole package invalid: nothing from it is
// written unless it holds exactly these regular files.
Result<std::vector<PackagedProgram>> read_update_package(std::string_view archive);

}  // namespace ondalume::update
