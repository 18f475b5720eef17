#pragma once
// Addresses read with libcurl's URL parser, the same one that later fetches them.
#include <string>
#include <string_view>

namespace ondalume {

// `reference` made absolute against `base` (a relative path, "../x", "//host/x", or an
// absolute address as it is); empty when either cannot be parsed.
std::string resolve_url(const std::string& base, std::string_view reference);

}  // namespace ondalume
