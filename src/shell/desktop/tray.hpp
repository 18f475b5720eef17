#pragma once
// The tray icon: a StatusNotifierItem on the session bus (left click = Activate) with its
// menu exported through com.canonical.dbusmenu. Works whether or not a tray host runs; when
// one appears later, the icon registers with it then. Whether a host shows the icon decides
// how the program closes (GNOME, by default, has none).
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/result.hpp"
#include "shell/host/tray_menu.hpp"

namespace ondalume::desktop {

inline constexpr const char* kTrayItemPath = "/StatusNotifierItem";
inline constexpr const char* kTrayMenuPath = "/MenuBar";

struct TrayHandlers {
  std::function<void()> activate;                      // left click on the icon
  std::function<void(const std::string&)> menu_entry;  // by entry identifier
  std::function<void(bool hosted)> host_changed;       // a tray host came or went
};

class Tray {
 public:
  // `icon_rgba` is a square RGBA image (may be empty: no pixmap then).
  static Result<std::unique_ptr<Tray>> create(GDBusConnection* bus, const std::string& id,
                                              const std::string& title,
                                              std::span<const unsigned char> icon_rgba,
                                              TrayHandlers handlers);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // Whether a tray host (a StatusNotifierWatcher) is on the bus to show the icon. False until
  // the bus has answered.
  bool hosted() const { return hosted_; }

 private:
  Tray() = default;
  static void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_property(GDBusConnection*, const char*, const char*, const char*,
                               const char* property, GError**, gpointer self);
  static void on_watcher(GDBusConnection* bus, const char*, const char* owner, gpointer self);
  static void on_watcher_gone(GDBusConnection* bus, const char*, gpointer self);
  void set_hosted(bool hosted);

  GDBusConnection* bus_ = nullptr;
  std::string bus_name_;
  std::string id_;
  std::string title_;
  GVariant* pixmaps_ = nullptr;
  TrayHandlers handlers_;
  guint object_id_ = 0;
  guint watch_id_ = 0;
  bool hosted_ = false;
  GObject* menu_server_ = nullptr;
  GObject* menu_root_ = nullptr;
};

}  // namespace ondalume::desktop
