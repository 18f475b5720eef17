#pragma once
// Where the backend's events go. Each shell delivers them to its windows: to every window
// when no target is given, else only to the window with that label ("main" or "mini").
#include <mutex>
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

// The backend's one way to its events: a shell attaches its sink for as long as it runs, and
// the backend's threads (a recording's watcher, an update's download) emit through the route.
// Attaching is scoped, and an emit holds the route while it reaches the sink, so no thread can
// reach a sink that has gone: before the attachment ends, every emit in flight has returned.
// With no sink attached (`--call`, or between shells) events go nowhere.
class EventRoute : public EventSink {
 public:
  class Attachment {
   public:
    Attachment(Attachment&& other) noexcept;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    Attachment& operator=(Attachment&&) = delete;
    ~Attachment();  // the sink attached before this one, if any, takes over again

   private:
    friend class EventRoute;
    Attachment(EventRoute* route, EventSink* previous) : route_(route), previous_(previous) {}
    EventRoute* route_;
    EventSink* previous_;
  };

  EventRoute() = default;
  EventRoute(const EventRoute&) = delete;
  EventRoute& operator=(const EventRoute&) = delete;

  [[nodiscard]] Attachment attach(EventSink& sink);
  bool attached() const;

  // Safe from any thread; done when nothing is attached.
  Status emit(const std::string& event, const std::optional<std::string>& target,
              const OrderedJson& payload) override;

 private:
  // Recursive: a sink may emit again on the thread that emits (the desktop's media controls
  // act on an event by sending one).
  mutable std::recursive_mutex mutex_;
  EventSink* sink_ = nullptr;
};

}  // namespace ondalume
