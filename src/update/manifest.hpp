#pragma once
// The update manifest the publisher serves: the offered version, its notes and, per
// platform, the package address and its minisign signature.
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "update/version.hpp"

namespace ondalume::update {

// The manifest's key for a system's release, and the installer-specific key tried when it is
// absent.
struct PlatformKeys {
  const char* key;
  const char* fallback;
};
// Linux: an archive of the programs (update/package.hpp). Windows: the NSIS installer.
inline constexpr PlatformKeys kLinuxKeys{"linux-x86_64", "linux-x86_64-executable"};
inline constexpr PlatformKeys kWindowsKeys{"windows-x86_64", "windows-x86_64-nsis"};
#ifdef _WIN32
inline constexpr PlatformKeys kThisPlatform = kWindowsKeys;
#else
inline constexpr PlatformKeys kThisPlatform = kLinuxKeys;
#endif

struct UpdateOffer {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;        // the package or installer
  std::string signature;  // Base64 of the package's minisign signature file
};

// Nothing when the manifest offers no version newer than `current`. The platform entry is
// only required of a newer version, so an old manifest without this platform is no error.
Result<std::optional<UpdateOffer>> read_manifest(std::string_view json, const Version& current,
                                                 const PlatformKeys& keys = kThisPlatform);

}  // namespace ondalume::update
