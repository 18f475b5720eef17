#pragma once
// The backend's events on their way to the pages, kept per window ("main", "mini") and numbered
// in each window's order, so a transport that lost an answer or a connection can ask again for
// what came after the last event its page has. Two kinds of transport read them: one request at
// a time, answered once there is anything (`take`), or a stream the events are written to as
// they come (`follow`). Touched on the shell's loop thread only; `emit` hands over from any
// thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "bridge/events.hpp"
#include "bridge/reply.hpp"

namespace ondalume {

// Runs work on the shell's loop thread: at once when already there, else queued to the loop.
using RunOnLoop = std::function<void(std::function<void()>)>;

class PageEvents : public EventSink {
 public:
  // Events kept for a page that stopped asking (a hung page) before the oldest are dropped.
  static constexpr std::size_t kMostKept = 256;

  explicit PageEvents(RunOnLoop on_loop);

  // From now on, events for `label` are kept; before, and for a label never opened, they go
  // nowhere (a window that does not exist yet has no page to give them to).
  void open_window(const std::string& label);
  bool has_window(const std::string& label) const;

  Status emit(const std::string& event, const std::optional<std::string>& target,
              const OrderedJson& payload) override;  // any thread
  void deliver(const std::string& event, const std::optional<std::string>& target,
               const OrderedJson& payload);  // on the loop

  // The events after number `after`, as [{"id":N,"event":..,"payload":..}...]: at once when
  // there are any, else once the next arrives. A window has one such request at a time; a
  // newer one answers the older with none (its page loaded again, or gave up on a request
  // that was lost). Numbers up to `after` count as received and are dropped.
  void take(const std::string& label, std::uint64_t after, std::function<void(Reply)> answer);
  // The window's page was replaced: its waiting request went with it, and what was sent to it
  // stays with it.
  void page_replaced(const std::string& label);

  // Writes each event to a stream as {"event":..,"payload":..} with its number: first those
  // after `after` still kept (none without `after`: a new page starts from now), then each as
  // it comes, until `write` answers false (the stream has ended).
  using StreamWrite = std::function<bool(std::uint64_t number, const std::string& text)>;
  void follow(const std::string& label, std::optional<std::uint64_t> after, StreamWrite write);

 private:
  struct Event {
    std::uint64_t number;
    std::string name;
    OrderedJson payload;
  };
  struct Window {
    std::string label;
    std::deque<Event> events;        // oldest first
    std::uint64_t last_number = 0;   // the newest event's
    std::uint64_t sent_through = 0;  // the newest number answered to `take`
    std::function<void(Reply)> waiting;
    std::list<StreamWrite> streams;
  };

  Window* find(const std::string& label);
  const Window* find(const std::string& label) const;
  static void confirm_through(Window& window, std::uint64_t number);
  static void answer_waiting(Window& window);

  RunOnLoop on_loop_;
  std::vector<Window> windows_;
};

}  // namespace ondalume
