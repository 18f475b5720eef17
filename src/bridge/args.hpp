#pragma once
// Reads a command's JSON arguments. Each accessor checks one key; the first missing or
// ill-typed key stops the call with an ArgumentError naming the key and the command, so
// a handler that reads its keys in table order reports the first bad one.
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace ondalume {

class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Args {
 public:
  Args(std::string command, const nlohmann::json& object);

  std::string string(const char* key) const;
  double number(const char* key) const;
  // Absent or null is "no value"; any other non-number is an error.
  std::optional<double> optional_number(const char* key) const;
  // Absent or null is "no value"; any other non-text is an error.
  std::optional<std::string> optional_string(const char* key) const;

 private:
  [[noreturn]] void reject(const char* key, const std::string& problem) const;
  const nlohmann::json* find(const char* key) const;

  std::string command_;
  const nlohmann::json& object_;
};

}  // namespace ondalume
