#include "bridge/args.hpp"

namespace ondalume {

namespace {
const char* json_kind(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "booleano";
    case nlohmann::json::value_t::string:
      return "texto";
    case nlohmann::json::value_t::array:
      return "lista";
    case nlohmann::json::value_t::object:
      return "objeto";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return "numero";
    default:
      return "valor desconhecido";
  }
}
}  // namespace

Args::Args(std::string command, const nlohmann::json& object)
    : command_(std::move(command)), object_(object) {}

const nlohmann::json* Args::find(const char* key) const {
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

void Args::reject(const char* key, const std::string& problem) const {
  throw ArgumentError("argumento invalido `" + std::string(key) + "` do comando `" + command_ +
                      "`: " + problem);
}

std::string Args::string(const char* key) const {
  const auto* value = find(key);
  if (!value) reject(key, "campo ausente, esperado texto");
  if (!value->is_string())
    reject(key, std::string("tipo invalido ") + json_kind(*value) + ", esperado texto");
  return value->get<std::string>();
}

double Args::number(const char* key) const {
  const auto* value = find(key);
  if (!value) reject(key, "campo ausente, esperado numero");
  if (!value->is_number())
    reject(key, std::string("tipo invalido ") + json_kind(*value) + ", esperado numero");
  return value->get<double>();
}

std::optional<double> Args::optional_number(const char* key) const {
  const auto* value = find(key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_number())
    reject(key, std::string("tipo invalido ") + json_kind(*value) + ", esperado numero ou null");
  return value->get<double>();
}

std::optional<std::string> Args::optional_string(const char* key) const {
  const auto* value = find(key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string())
    reject(key, std::string("tipo invalido ") + json_kind(*value) + ", esperado texto ou null");
  return value->get<std::string>();
}

}  // namespace ondalume
