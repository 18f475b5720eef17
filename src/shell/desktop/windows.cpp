#include "shell/desktop/windows.hpp"

#include <string>

#include "core/build_settings.hpp"
#include "shell/desktop/schemes.hpp"
#include "shell/desktop/test_hooks.hpp"
#include "shell/host/placement.hpp"

namespace ondalume::desktop {

namespace {

constexpr int kIconSide = 32;

bool is_external_address(const char* uri) {
  return uri && (g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:") ||
                 g_str_has_prefix(uri, "mailto:"));
}

// The windows only ever show our own document. Links to the web and mail addresses go to the
// user's browser and mail program; the bridge must never reach a page from elsewhere.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_ui_address(uri)) return FALSE;
  if (is_external_address(uri)) g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A page whose web process has ended (a crash, the memory limit) would stay blank: it loads
// again, and asks the backend what it finds running, such as a recording.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  webkit_web_view_reload(view);
}

WebKitWebView* create_view(WebKitWebContext* context, WebKitWebView* related,
                           WebKitUserContentManager* content) {
  // Media keys, the media panel, the tray and the mini player start playback without a click in
  // the page; WebKit's default policy would refuse those starts as autoplay with sound.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  // The mini window's page shares the main window's web process: one process for both.
  GObject* view = related ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                  "user-content-manager", content,
                                                  "website-policies", policies, nullptr))
                          : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                  "user-content-manager", content,
                                                  "website-policies", policies, nullptr));
  g_object_unref(policies);
  g_object_unref(content);
  auto* web_view = WEBKIT_WEB_VIEW(view);
  WebKitSettings* settings = webkit_web_view_get_settings(web_view);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  // Open services ask their clients to name themselves (the station directory does): the page's
  // own requests then say "Ondalume/<version>" after WebKit's usual agent.
  webkit_settings_set_user_agent_with_application_details(settings, build_settings::kProductName,
                                                          build_settings::kVersion);
  // The test build only: the inspector, and the pages' console on stdout.
  const bool devtools = test_hooks::page_console();
  webkit_settings_set_enable_developer_extras(settings, devtools);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, devtools);
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   nullptr);
  return web_view;
}

}  // namespace

GdkPixbuf* icon_pixbuf(const AppConfig& config) {
  if (config.window_icon.size() != std::size_t{kIconSide} * kIconSide * 4) return nullptr;
  GBytes* bytes = g_bytes_new_static(config.window_icon.data(), config.window_icon.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, kIconSide,
                                                kIconSide, kIconSide * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

std::unique_ptr<Windows> Windows::create(GtkApplication* application, WebKitWebContext* context,
                                         BridgeHost& bridge, const AppConfig& config,
                                         std::function<void()> on_main_close) {
  std::unique_ptr<Windows> windows(new Windows());
  windows->main_close_ = std::move(on_main_close);
  const WindowSettings& settings = config.main_window;

  GdkPixbuf* icon = icon_pixbuf(config);
  if (icon) {
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
  }

  // Main window: the shell decides what its close button does.
  auto* main = GTK_WINDOW(gtk_application_window_new(application));
  windows->main_ = main;
  gtk_window_set_title(main, settings.title.c_str());
  gtk_window_set_default_size(main, settings.width, settings.height);
  GdkGeometry limits{};
  limits.min_width = settings.min_width;
  limits.min_height = settings.min_height;
  gtk_window_set_geometry_hints(main, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(main, GTK_WIN_POS_CENTER);
  g_signal_connect(main, "delete-event", G_CALLBACK(on_main_delete), windows.get());
  WebKitWebView* main_view = create_view(context, nullptr, bridge.content_for(settings.label));
  gtk_container_add(GTK_CONTAINER(main), GTK_WIDGET(main_view));
  bridge.add_view(settings.label, main_view, main);
  webkit_web_view_load_uri(main_view, ui_address(settings.document).c_str());

  windows->application_ = application;
  windows->main_view_ = main_view;
  windows->bridge_ = &bridge;
  gtk_widget_show_all(GTK_WIDGET(main));
  return windows;
}

Windows::~Windows() {
  if (mini_) gtk_widget_destroy(GTK_WIDGET(mini_));
  if (main_) gtk_widget_destroy(GTK_WIDGET(main_));
}

// Built the first time it is shown: most sessions never open it, and a hidden window and page
// would cost start-up time and memory all the same.
void Windows::create_mini() {
  if (mini_) return;
  auto* mini = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  mini_ = mini;
  gtk_application_add_window(application_, mini);
  gtk_window_set_title(mini, kMiniTitle);
  gtk_window_set_decorated(mini, FALSE);
  gtk_window_set_resizable(mini, FALSE);
  gtk_window_set_skip_taskbar_hint(mini, TRUE);
  gtk_window_set_skip_pager_hint(mini, TRUE);
  gtk_window_set_keep_above(mini, mini_on_top_);
  // The mini page shares the main page's web process: one process for both.
  WebKitWebView* mini_view = create_view(nullptr, main_view_, bridge_->content_for("mini"));
  gtk_widget_set_size_request(GTK_WIDGET(mini_view), kMiniWidth, kMiniHeight);
  gtk_container_add(GTK_CONTAINER(mini), GTK_WIDGET(mini_view));
  gtk_widget_show(GTK_WIDGET(mini_view));
  g_signal_connect(mini, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
  g_signal_connect(mini, "focus-out-event", G_CALLBACK(on_mini_focus_out), this);
  bridge_->add_view("mini", mini_view, mini);
  webkit_web_view_load_uri(mini_view, ui_address(kMiniDocument).c_str());
  // Realised now so that its frame is known when it is placed in the corner.
  gtk_widget_realize(GTK_WIDGET(mini));
}

gboolean Windows::on_mini_focus_out(GtkWidget* widget, GdkEvent*, gpointer self) {
  if (!static_cast<Windows*>(self)->mini_on_top_) gtk_widget_hide(widget);
  return FALSE;
}

gboolean Windows::on_main_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<Windows*>(self)->main_close_();
  return TRUE;  // never destroyed while the program runs
}

void Windows::show_main() {
  gtk_window_present(main_);
}

void Windows::hide_main() {
  gtk_widget_hide(GTK_WIDGET(main_));
}

void Windows::show_mini_in_corner() {
  create_mini();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(mini_)));
  if (monitor) {
    // GDK speaks in logical pixels; the corner is computed in physical ones.
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    Size outer = kMiniWindowFallbackSize;
    if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(mini_))) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(window, &frame);
      if (frame.width > 0 && frame.height > 0) outer = {frame.width * scale, frame.height * scale};
    }
    Point corner = mini_window_position(
        {area.x * scale, area.y * scale, area.width * scale, area.height * scale}, outer);
    gtk_window_move(mini_, corner.x / scale, corner.y / scale);
  }
  gtk_window_present(mini_);
}

void Windows::hide_mini() {
  if (mini_) gtk_widget_hide(GTK_WIDGET(mini_));
}

// GTK takes the request without a verdict: the window manager honours it or not.
Status Windows::set_mini_always_on_top(bool on_top) {
  mini_on_top_ = on_top;
  if (mini_) gtk_window_set_keep_above(mini_, on_top);
  return done();
}

bool Windows::main_shown() const {
  if (!main_ || !gtk_widget_get_visible(GTK_WIDGET(main_))) return false;
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(main_));
  return !window || !(gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED);
}

}  // namespace ondalume::desktop
