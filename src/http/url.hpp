#pragma once
// Addresses read with libcurl's URL parser, the same one that later fetches them.
#include <optional>
#include <string>
#include <string_view>

namespace ondalume {

// `reference` made absolute against `base` (a relative path, "../x", "//host/x", or an
// absolute address as it is); empty when either cannot be parsed.
std::string resolve_url(const std::string& base, std::string_view reference);

// Every byte except ASCII letters, digits and those in `keep` becomes %XX (a space "+" when
// `space_as_plus`).
std::string percent_encode(std::string_view text, std::string_view keep, bool space_as_plus);

// "%C3%A1" as "á"; nothing when an escape is broken.
std::optional<std::string> percent_decode(std::string_view text);

// A query parameter's value, form-encoded (application/x-www-form-urlencoded).
std::string form_encode(std::string_view text);

// Text from outside as one path segment: everything but letters, digits, "-", "_" and "~" is
// encoded, dots too, so it can never be "." or ".." nor hold a "/".
std::string path_segment(std::string_view text);

}  // namespace ondalume
