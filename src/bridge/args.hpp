#pragma once
// A command's JSON arguments, as its row in the command table declares them: each with its
// name, its JSON type and whether it is required. The declared arguments are checked before the
// body runs, in the row's order, so the first missing or ill-typed one stops the call with an
// ArgumentError that the table words (naming the key and the command); the body then reads
// values known to be there. Reading a key the row does not declare is a fault of the row.
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ondalume {

class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ArgType { Text, Number };

struct ArgSpec {
  std::string name;
  ArgType type;
  // An optional argument may be absent or null; any other value must have its type.
  bool required;
};

// Declarations for the table's rows: required("radioName", ArgType::Text)...
inline ArgSpec required(std::string name, ArgType type) {
  return {std::move(name), type, true};
}
inline ArgSpec optional(std::string name, ArgType type) {
  return {std::move(name), type, false};
}

class Args {
 public:
  // Throws ArgumentError for the first declared argument `object` does not satisfy.
  Args(std::string command, const std::vector<ArgSpec>& declared, const nlohmann::json& object);

  std::string string(const char* key) const;
  double number(const char* key) const;
  // Absent or null is "no value".
  std::optional<double> optional_number(const char* key) const;
  std::optional<std::string> optional_string(const char* key) const;

 private:
  void check(const ArgSpec& spec) const;
  // The value of a key the row declares with that type and requirement; throws a logic_error
  // for a key it does not (the body and its row disagree).
  const nlohmann::json* read(const char* key, ArgType type, bool required) const;
  const nlohmann::json* find(const std::string& key) const;

  std::string command_;
  const std::vector<ArgSpec>& declared_;
  const nlohmann::json& object_;
};

}  // namespace ondalume
