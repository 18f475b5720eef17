#pragma once
// One run of the backend behind one shell: the command table (the program's commands and the
// shell's own), the dispatcher that runs them, and the shell's event sink attached to the
// backend's event route. Whatever the shell, a session ends in the same order: every call in
// flight answers first, then the sink is let go, so no command body and no watcher thread
// emits into a sink that has gone.
#include <optional>
#include <vector>

#include "bridge/command_table.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/events.hpp"
#include "context/app_context.hpp"

namespace ondalume {

class Session {
 public:
  // `events` receives the backend's events while the session lasts; without one they go
  // nowhere. Commands in `more` (the updater's) refer to objects that must outlive the session.
  Session(const CommandTable& table, AppContext& app, EventSink* events,
          std::vector<Command> more = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();  // waits for the calls in flight, then lets the sink go

  Dispatcher& dispatcher() { return dispatcher_; }

 private:
  const CommandTable table_;
  std::optional<EventRoute::Attachment> events_;
  Dispatcher dispatcher_;  // last: it must end before the table and the sink
};

}  // namespace ondalume
