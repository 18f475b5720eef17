#pragma once
// Calls reach the bridge as JSON text: a page's message, a `--stdio` line, `--call`'s
// arguments. No call nests its JSON more than a few levels, while copying or writing a value
// recurses once per level, so text nested deeper than kDeepestCallJson is refused as it is
// parsed: a value a hundred thousand levels deep would overflow the stack.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/ordered_json.hpp"

namespace ondalume {

inline constexpr int kDeepestCallJson = 64;
// A page's event for the other window is passed on in its own member order, so it is read
// as ordered JSON, whose reading slows with the square of an object's size: no page event
// has more than a few members per object, and wider ones are refused.
inline constexpr int kWidestRelayedObject = 256;

// The text's value (discarded when the text is not JSON); nothing when it nests too deep.
std::optional<nlohmann::json> parse_call_json(std::string_view text);
// The same for a message whose payload is passed on to a window; nothing also when one of
// its objects is wider than kWidestRelayedObject.
std::optional<OrderedJson> parse_relayed_json(std::string_view text);

// Compact JSON; bytes that are not valid UTF-8 become U+FFFD instead of failing.
template <class Json>
std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace ondalume
