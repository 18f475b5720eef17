#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace ondalume {

// Compact JSON; bytes that are not valid UTF-8 become U+FFFD instead of failing.
inline std::string to_json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ondalume
