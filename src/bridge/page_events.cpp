#include "bridge/page_events.hpp"

#include <utility>

#include "bridge/call_json.hpp"
#include "bridge/call_protocol.hpp"

namespace ondalume {

PageEvents::PageEvents(RunOnLoop on_loop) : on_loop_(std::move(on_loop)) {}

void PageEvents::open_window(const std::string& label) {
  if (!find(label)) windows_.push_back(Window{label, {}, 0, 0, nullptr, {}});
}

bool PageEvents::has_window(const std::string& label) const {
  return find(label) != nullptr;
}

Status PageEvents::emit(const std::string& event, const std::optional<std::string>& target,
                        const OrderedJson& payload) {
  on_loop_([this, event, target, payload] { deliver(event, target, payload); });
  return done();
}

void PageEvents::deliver(const std::string& event, const std::optional<std::string>& target,
                         const OrderedJson& payload) {
  for (Window& window : windows_) {
    if (target && window.label != *target) continue;
    if (window.events.size() == kMostKept) window.events.pop_front();
    const std::uint64_t number = ++window.last_number;
    window.events.push_back(Event{number, event, payload});
    if (window.waiting) answer_waiting(window);
    if (window.streams.empty()) continue;
    const std::string text = to_json_text(event_value(event, payload));
    window.streams.remove_if([&](const StreamWrite& write) { return !write(number, text); });
  }
}

void PageEvents::take(const std::string& label, std::uint64_t after,
                      std::function<void(Reply)> answer) {
  Window* window = find(label);
  if (!window) return answer(Reply::failure(bad_request::kUnknownWindow));
  if (window->waiting)
    std::exchange(window->waiting, nullptr)(Reply::success(OrderedJson::array()));
  confirm_through(*window, after);
  window->waiting = std::move(answer);
  if (!window->events.empty()) answer_waiting(*window);
}

void PageEvents::page_replaced(const std::string& label) {
  Window* window = find(label);
  if (!window) return;
  window->waiting = nullptr;
  confirm_through(*window, window->sent_through);
}

void PageEvents::follow(const std::string& label, std::optional<std::uint64_t> after,
                        StreamWrite write) {
  Window* window = find(label);
  if (!window) return;
  if (after)
    for (const Event& event : window->events) {
      if (event.number <= *after) continue;
      if (!write(event.number, to_json_text(event_value(event.name, event.payload)))) return;
    }
  window->streams.push_back(std::move(write));
}

void PageEvents::confirm_through(Window& window, std::uint64_t number) {
  while (!window.events.empty() && window.events.front().number <= number)
    window.events.pop_front();
}

void PageEvents::answer_waiting(Window& window) {
  OrderedJson list = OrderedJson::array();
  for (const Event& event : window.events)
    list.push_back(event_value(event.name, event.payload, event.number));
  window.sent_through = window.last_number;
  std::exchange(window.waiting, nullptr)(Reply::success(std::move(list)));
}

PageEvents::Window* PageEvents::find(const std::string& label) {
  for (Window& window : windows_)
    if (window.label == label) return &window;
  return nullptr;
}

const PageEvents::Window* PageEvents::find(const std::string& label) const {
  for (const Window& window : windows_)
    if (window.label == label) return &window;
  return nullptr;
}

}  // namespace ondalume
