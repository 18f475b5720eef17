#pragma once
// Desktop notifications (org.freedesktop.Notifications on the session bus) for what the main
// page reports while its window is hidden: the page's notices arrive as "desktop-notice"
// events. Clicking a notification shows the main window. While the window is visible nothing
// is posted: the page's own notice serves.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "core/ordered_json.hpp"

namespace ondalume::desktop {

inline constexpr const char* kDesktopNoticeEvent = "desktop-notice";

class Notifications {
 public:
  // `app_name` and `desktop_entry` name the program to the notification server; `open` shows
  // the main window.
  static std::unique_ptr<Notifications> create(GDBusConnection* bus, std::string app_name,
                                               std::string desktop_entry,
                                               std::function<void()> open);
  ~Notifications();
  Notifications(const Notifications&) = delete;
  Notifications& operator=(const Notifications&) = delete;

  // A "desktop-notice" payload ({text, kind}); anything without a text is ignored.
  void post(const OrderedJson& notice);

 private:
  Notifications() = default;
  static void on_posted(GObject* bus, GAsyncResult* result, gpointer data);
  static void on_action(GDBusConnection*, const char*, const char*, const char*, const char*,
                        GVariant* parameters, gpointer self);

  GDBusConnection* bus_ = nullptr;
  std::string app_name_;
  std::string desktop_entry_;
  std::function<void()> open_;
  std::set<guint32> posted_;  // ids the server gave our notifications
  guint action_subscription_ = 0;
  GCancellable* cancellable_ = nullptr;
};

}  // namespace ondalume::desktop
