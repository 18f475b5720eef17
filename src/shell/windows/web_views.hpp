#pragma once
// The WebView2 side of the windows: one environment (its data under Local AppData, so local
// storage persists), a web view per window on the embedded UI, our two origins answered by
// the host (local_requests.hpp), and the bridge carried over postMessage / WebMessageReceived
// to the one request layer, which answers calls, events between windows, requests for events
// and restarts; the host's own requests (folder picker, tray, mini window) are answered here.
#include <windows.h>
// The SDK's header.
#include <WebView2.h>

#include <functional>
#include <map>
#include <string>

#include "bridge/page_events.hpp"
#include "bridge/page_requests.hpp"
#include "context/app_context.hpp"
#include "shell/embedded/config.hpp"
#include "shell/update_bridge.hpp"
#include "shell/windows/webview2_loader.hpp"

namespace ondalume::windows_host {

class WebViews {
 public:
  struct Hooks {
    std::function<void()> show_mini;
    std::function<void(const std::string& why)> failed;  // the environment could not be made
  };
  WebViews(AppContext& app, const AppConfig& config, Dispatcher& dispatcher, PageEvents& events,
           UpdateBridge& update, OrderedJson page_config, Hooks hooks);
  WebViews(const WebViews&) = delete;
  WebViews& operator=(const WebViews&) = delete;
  ~WebViews();

  // Makes the environment, then a web view in each window (label -> window) on its document.
  void start(CreateEnvironmentFn create,
             std::map<std::string, std::pair<HWND, std::string>> windows);
  // The web view of `label` fills its window again.
  void fit(const std::string& label);
  void focus(const std::string& label);

 private:
  struct View {
    HWND window = nullptr;
    ICoreWebView2Controller* controller = nullptr;
    ICoreWebView2* view = nullptr;
  };
  void create_view(const std::string& label, HWND window, const std::string& document);
  void set_up_view(const std::string& label, View& view, const std::string& document);
  void answer_resource(ICoreWebView2WebResourceRequestedEventArgs* args);
  void take_message(const std::string& label, ICoreWebView2WebMessageReceivedEventArgs* args);
  bool handle_own(const std::string& label, const std::string& kind, const nlohmann::json& message,
                  const PageAnswerFn& answer);

  AppContext& app_;
  const AppConfig& config_;
  PageEvents& events_;
  PageRequests requests_;
  OrderedJson page_config_;
  Hooks hooks_;
  std::string policy_;
  ICoreWebView2Environment* environment_ = nullptr;
  std::map<std::string, View> views_;
};

}  // namespace ondalume::windows_host
