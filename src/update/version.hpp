#pragma once
// Semantic versions ("MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]"), so the updater offers only a
// release newer than the running one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondalume::update {

struct Version {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
};

// Nothing when the text is not a semantic version. A leading "v" is accepted, as release
// tags often carry one; build metadata is read and ignored.
std::optional<Version> parse_version(std::string_view text);

// Negative, zero or positive as `a` precedes, equals or follows `b` in precedence.
int compare_versions(const Version& a, const Version& b);

}  // namespace ondalume::update
