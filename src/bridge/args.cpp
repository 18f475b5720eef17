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

const char* type_name(ArgType type) {
  return type == ArgType::Text ? "texto" : "numero";
}

bool has_type(const nlohmann::json& value, ArgType type) {
  return type == ArgType::Text ? value.is_string() : value.is_number();
}

}  // namespace

Args::Args(std::string command, const std::vector<ArgSpec>& declared, const nlohmann::json& object)
    : command_(std::move(command)), declared_(declared), object_(object) {
  for (const ArgSpec& spec : declared_) check(spec);
}

const nlohmann::json* Args::find(const std::string& key) const {
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

void Args::check(const ArgSpec& spec) const {
  const auto* value = find(spec.name);
  const std::string expected =
      std::string(type_name(spec.type)) + (spec.required ? "" : " ou null");
  std::string problem;
  if (!value && spec.required)
    problem = "campo ausente, esperado " + expected;
  else if (value && !has_type(*value, spec.type) && (spec.required || !value->is_null()))
    problem = std::string("tipo invalido ") + json_kind(*value) + ", esperado " + expected;
  if (!problem.empty())
    throw ArgumentError("argumento invalido `" + spec.name + "` do comando `" + command_ +
                        "`: " + problem);
}

const nlohmann::json* Args::read(const char* key, ArgType type, bool required) const {
  for (const ArgSpec& spec : declared_)
    if (spec.name == key && spec.type == type && spec.required == required) {
      const auto* value = find(spec.name);
      return value && !value->is_null() ? value : nullptr;
    }
  throw std::logic_error("o comando `" + command_ + "` le `" + key + "` sem o declarar");
}

std::string Args::string(const char* key) const {
  return read(key, ArgType::Text, true)->get<std::string>();
}

double Args::number(const char* key) const {
  return read(key, ArgType::Number, true)->get<double>();
}

std::optional<double> Args::optional_number(const char* key) const {
  const auto* value = read(key, ArgType::Number, false);
  return value ? std::optional<double>(value->get<double>()) : std::nullopt;
}

std::optional<std::string> Args::optional_string(const char* key) const {
  const auto* value = read(key, ArgType::Text, false);
  return value ? std::optional<std::string>(value->get<std::string>()) : std::nullopt;
}

}  // namespace ondalume
