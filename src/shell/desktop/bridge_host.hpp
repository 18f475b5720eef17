#pragma once
// The shell's end of the page bridge: answers the messages of each window's
// `window.__ONDALUME__` (command calls, events between windows, the folder picker, the tray
// host question and the mini window) on the IPC scheme, and keeps the backend's events for each
// window by label until its page has them.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bridge/dispatcher.hpp"
#include "bridge/events.hpp"
#include "core/ordered_json.hpp"
#include "shell/update_bridge.hpp"

namespace ondalume::desktop {

class BridgeHost : public EventSink {
 public:
  BridgeHost(Dispatcher& dispatcher, UpdateBridge& update, OrderedJson config);
  BridgeHost(const BridgeHost&) = delete;
  BridgeHost& operator=(const BridgeHost&) = delete;

  // Content (the bridge object) for a new web view of `label`.
  WebKitUserContentManager* content_for(const std::string& label);
  // Takes the pages' messages on the IPC scheme of `context`.
  void serve_on(WebKitWebContext* context);
  // Registers the view that was built on that content, so events can reach it.
  void add_view(const std::string& label, WebKitWebView* view, GtkWindow* window);

  // What the pages may ask of the windows and the tray; set once both exist.
  struct WindowActions {
    std::function<bool()> tray_hosted;
    std::function<void()> show_mini;
  };
  void set_window_actions(WindowActions actions) { actions_ = std::move(actions); }

  // The page's own confirmation dialog in the window `label`; `done` gets the answer (false
  // when the page cannot ask).
  void confirm(const std::string& label, const std::string& question,
               std::function<void(bool)> done);

  // Sees each event a page sends another, before it is delivered (the desktop's media controls
  // follow the main page's state on its way to the mini window).
  using PageEventObserver =
      std::function<void(const std::string& event, const OrderedJson& payload)>;
  void observe_page_events(PageEventObserver observer) { page_events_ = std::move(observer); }

  // Safe from any thread; events are delivered on the main thread.
  Status emit(const std::string& event, const std::optional<std::string>& target,
              const OrderedJson& payload) override;

 private:
  using Answer = std::function<void(const std::string& answer)>;
  struct View {
    std::string label;
    WebKitWebView* view;
    GtkWindow* window;
    // [number, event, payload] for each event its page has not confirmed, oldest first.
    OrderedJson events = OrderedJson::array();
    std::uint64_t last_number = 0;   // the newest event's
    std::uint64_t sent_through = 0;  // the newest number sent to a page
    Answer waiting;                  // its page's request for events, while there are none
  };
  static void on_request(WebKitURISchemeRequest* request, gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  const std::string* label_of(WebKitWebView* view) const;
  void handle(const std::string& label, const std::string& message_text, Answer answer);
  void take_events(const std::string& label, std::uint64_t confirmed, Answer answer);
  static void send_events(View& view, const Answer& answer);
  void pick_folder(const std::string& label, const std::string& title, Answer answer);
  void deliver(const std::string& event, const std::optional<std::string>& target,
               const OrderedJson& payload);
  View* find(const std::string& label);

  Dispatcher& dispatcher_;
  UpdateBridge& update_;
  OrderedJson config_;
  std::vector<View> views_;
  WindowActions actions_;
  PageEventObserver page_events_;
};

}  // namespace ondalume::desktop
