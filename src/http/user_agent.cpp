#include "http/user_agent.hpp"

#include "core/build_settings.hpp"

namespace ondalume {

std::string product_user_agent(std::string_view purpose) {
  std::string agent = std::string(build_settings::kProductName) + "/" + build_settings::kVersion;
  if (!purpose.empty()) agent += " (" + std::string(purpose) + ")";
  return agent;
}

}  // namespace ondalume
