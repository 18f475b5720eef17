#pragma once
// A value or a Portuguese error text. Commands never throw across the bridge: every
// failure the user may see travels as one of these.
#include <string>
#include <utility>
#include <variant>

namespace ondalume {

struct Failure {
  std::string message;
};

inline Failure fail(std::string message) {
  return Failure{std::move(message)};
}

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}            // NOLINT: implicit on purpose
  Result(Failure failure) : state_(std::move(failure)) {}  // NOLINT

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<T>(state_); }
  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const std::string& error() const { return std::get<Failure>(state_).message; }

 private:
  std::variant<T, Failure> state_;
};

// For operations that only succeed or fail.
struct Done {};
using Status = Result<Done>;
inline Status done() {
  return Done{};
}

}  // namespace ondalume
