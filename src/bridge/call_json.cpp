#include "bridge/call_json.hpp"

#include <vector>

namespace ondalume {

std::optional<nlohmann::json> parse_call_json(std::string_view text) {
  bool too_deep = false;
  auto within_depth = [&too_deep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    too_deep = too_deep || depth > kDeepestCallJson;
    return !too_deep;
  };
  nlohmann::json parsed = nlohmann::json::parse(text, within_depth, false);
  if (too_deep) return std::nullopt;
  return parsed;
}

std::optional<OrderedJson> parse_relayed_json(std::string_view text) {
  using Event = OrderedJson::parse_event_t;
  bool refused = false;
  // Members read so far in each open object, by depth: an object opened at depth d counts
  // its keys, which arrive at depth d + 1.
  std::vector<int> members(kDeepestCallJson + 2, 0);
  auto within_bounds = [&](int depth, Event event, OrderedJson&) {
    refused = refused || depth > kDeepestCallJson;
    if (refused) return false;
    if (event == Event::object_start) members[depth + 1] = 0;
    if (event == Event::key) refused = ++members[depth] > kWidestRelayedObject;
    return !refused;
  };
  OrderedJson parsed = OrderedJson::parse(text, within_bounds, false);
  if (refused) return std::nullopt;
  return parsed;
}

}  // namespace ondalume
