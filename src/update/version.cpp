/*
 * Parses version text into numbers and pre-release identifiers, and orders two parsed versions.
 * parse_version peels the text from the outside in: a leading v, build metadata, pre-release, then
 * three numeric parts; one bad piece makes the whole result empty. The comparison leans on that
 * strictness, since it ranks numeric identifiers by their length, which works only without leading
 * zeros.
 */
#include "update/version.hpp"

#include <algorithm>
#include <charconv>

namespace ondalume::update {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Numeric parts carry no leading zero ("01" is not a version number).
std::optional<uint64_t> parse_number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // A value past the uint64_t range makes from_chars report an error, so 18446744073709551616 is
  // refused instead of wrapping.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t dot = s.find('.', start);
    // Empty pieces are kept, so "1..2" gives "1", "" and "2", and the validators can refuse the
    // gap.
    parts.push_back(
        s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool valid_identifiers(const std::vector<std::string_view>& ids,
                       bool numeric_without_leading_zero) {
  for (auto id : ids) {
    if (id.empty() || !std::all_of(id.begin(), id.end(), is_identifier_char)) return false;
    if (numeric_without_leading_zero && all_digits(id) && id.size() > 1 && id[0] == '0')
      return false;
  }
  return true;
}

int compare_identifier(const std::string& a, const std::string& b) {
  bool a_num = all_digits(a), b_num = all_digits(b);
  if (a_num && b_num) {
    // The shorter number is the smaller, as 9 before 10. Comparing text avoids a conversion, so
    // long identifiers cannot overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;  // no leading zeros
    return a.compare(b);
  }
  if (a_num != b_num) return a_num ? -1 : 1;  // numeric identifiers sort first
  return a.compare(b);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
  // Build metadata goes first because it may hold hyphens: "1.0.0+a-b" has no pre-release.
  if (size_t plus = text.find('+'); plus != std::string_view::npos) {
    if (!valid_identifiers(split_dots(text.substr(plus + 1)), false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::string_view prerelease;
  // Tells "1.0.0-", refused for its empty identifier, from plain "1.0.0".
  bool has_prerelease = false;
  // Only the first hyphen separates: "1.0.0-rc-1" has the single identifier "rc-1".
  if (size_t dash = text.find('-'); dash != std::string_view::npos) {
    prerelease = text.substr(dash + 1);
    has_prerelease = true;
    text = text.substr(0, dash);
  }
  auto core = split_dots(text);
  if (core.size() != 3) return std::nullopt;
  Version v;
  auto major = parse_number(core[0]), minor = parse_number(core[1]), patch = parse_number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  if (has_prerelease) {
    auto ids = split_dots(prerelease);
    if (!valid_identifiers(ids, true)) return std::nullopt;
    v.prerelease.assign(ids.begin(), ids.end());
  }
  return v;
}

int compare_versions(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // A release follows every pre-release of the same numbers.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    return a.prerelease.empty() == b.prerelease.empty() ? 0 : (a.prerelease.empty() ? 1 : -1);
  }
  size_t n = std::min(a.prerelease.size(), b.prerelease.size());
  for (size_t i = 0; i < n; ++i) {
    if (int c = compare_identifier(a.prerelease[i], b.prerelease[i]); c != 0) return c < 0 ? -1 : 1;
  }
  if (a.prerelease.size() == b.prerelease.size()) return 0;
  // With equal leading identifiers the longer list follows: 1.0.0-alpha precedes 1.0.0-alpha.1.
  return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

}  // namespace ondalume::update
