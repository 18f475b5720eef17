#include "context/session.hpp"

namespace ondalume {

namespace {

std::optional<EventRoute::Attachment> attach(AppContext& app, EventSink* events) {
  if (!events) return std::nullopt;
  return app.events.attach(*events);
}

}  // namespace

Session::Session(const CommandTable& table, AppContext& app, EventSink* events,
                 std::vector<Command> more)
    : table_(table.with(std::move(more))), events_(attach(app, events)), dispatcher_(table_, app) {}

Session::~Session() {
  dispatcher_.wait_idle();
}

}  // namespace ondalume
