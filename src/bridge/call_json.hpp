#pragma once
// Calls reach the bridge as JSON text: a page's message, a `--stdio` line, `--call`'s
// arguments. No call nests its JSON more than a few levels, while copying or writing a value
// recurses once per level, so text nested deeper than kDeepestCallJson is refused as it is
// parsed: a value a hundred thousand levels deep would overflow the stack.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ondalume {

inline constexpr int kDeepestCallJson = 64;

// The text's value (discarded when the text is not JSON); nothing when it nests too deep.
std::optional<nlohmann::json> parse_call_json(std::string_view text);

// Compact JSON; bytes that are not valid UTF-8 become U+FFFD instead of failing.
inline std::string to_json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ondalume
