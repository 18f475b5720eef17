#pragma once
// The update manifest the publisher serves: the offered version, its notes and, per
// platform, the package address and its minisign signature.
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "update/version.hpp"

namespace ondalume::update {

// This build's platform key, and the installer-specific key tried when it is absent. The
// package for this build is an archive of both programs (update/package.hpp).
inline constexpr const char* kPlatformKey = "linux-x86_64";
inline constexpr const char* kFallbackPlatformKey = "linux-x86_64-executable";

struct UpdateOffer {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;        // the package
  std::string signature;  // Base64 of the package's minisign signature file
};

// Nothing when the manifest offers no version newer than `current`. The platform entry is
// only required of a newer version, so an old manifest without this platform is no error.
Result<std::optional<UpdateOffer>> read_manifest(std::string_view json, const Version& current);

}  // namespace ondalume::update
