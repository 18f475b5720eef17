#include "bridge/call_json.hpp"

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

}  // namespace ondalume
