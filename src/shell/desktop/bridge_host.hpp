#pragma once
// The IPC scheme's transport of the page requests (bridge/page_requests.hpp): carries each
// window's `window.__ONDALUME__` messages to the request layer, which answers calls, events
// between windows, requests for events and restarts, and answers the desktop's own (the folder
// picker, the tray host question and the mini window) itself.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bridge/page_events.hpp"
#include "bridge/page_requests.hpp"
#include "core/ordered_json.hpp"
#include "shell/update_bridge.hpp"

namespace ondalume::desktop {

class BridgeHost {
 public:
  // `events` are the pages' events; a window's are kept from add_view on.
  BridgeHost(Dispatcher& dispatcher, PageEvents& events, UpdateBridge& update, OrderedJson config);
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

 private:
  struct View {
    std::string label;
    WebKitWebView* view;
    GtkWindow* window;
  };
  static void on_request(WebKitURISchemeRequest* request, gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  const std::string* label_of(WebKitWebView* view) const;
  bool handle_own(const std::string& label, const std::string& kind, const nlohmann::json& message,
                  const PageAnswerFn& answer);
  void pick_folder(const std::string& label, const std::string& title, PageAnswerFn answer);
  View* find(const std::string& label);

  PageEvents& events_;
  PageRequests requests_;
  OrderedJson config_;
  std::vector<View> views_;
  WindowActions actions_;
  PageEventObserver page_events_;
};

}  // namespace ondalume::desktop
