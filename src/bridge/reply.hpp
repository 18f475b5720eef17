#pragma once
// What a command call answers: a JSON value or one error text.
#include <nlohmann/json.hpp>
#include <string>

#include "core/ordered_json.hpp"
#include "core/result.hpp"

namespace ondalume {

struct Reply {
  bool ok = true;
  OrderedJson value;  // the result when ok
  std::string error;  // the text shown to the user when not ok

  static Reply success(OrderedJson value) { return Reply{true, std::move(value), {}}; }
  static Reply failure(std::string text) { return Reply{false, nullptr, std::move(text)}; }
};

// Turns a feature's Result into a Reply; T converts to JSON through its to_json.
template <class T>
Reply to_reply(Result<T> result) {
  if (!result.ok()) return Reply::failure(result.error());
  return Reply::success(OrderedJson(std::move(result).value()));
}

inline Reply to_reply(const Status& status) {
  return status.ok() ? Reply::success(nullptr) : Reply::failure(status.error());
}

}  // namespace ondalume
