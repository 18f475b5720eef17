#pragma once
// Where the backend's events go. Each shell delivers them to its windows: to every window
// when no target is given, else only to the window with that label ("main" or "mini").
#include <optional>
#include <string>

#include "core/ordered_json.hpp"
#include "core/result.hpp"

namespace ondalume {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual Status emit(const std::string& event, const std::optional<std::string>& target,
                      const OrderedJson& payload) = 0;
};

// For modes without windows (`--call`): events go nowhere.
class DiscardEvents : public EventSink {
 public:
  Status emit(const std::string&, const std::optional<std::string>&, const OrderedJson&) override {
    return done();
  }
};

}  // namespace ondalume
