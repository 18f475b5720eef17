#pragma once
// The two windows: "main" (the configuration's window, whose close request goes to the shell,
// which hides it or ends the program) and "mini" (the borderless mini player, built when it is
// first shown, from the tray or the player bar, in the corner of the work area, hidden again
// when it loses the focus unless it is kept on top).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "context/window_host.hpp"
#include "shell/desktop/bridge_host.hpp"
#include "shell/embedded/config.hpp"

namespace ondalume::desktop {

inline constexpr const char* kMiniTitle = "Ondalume - Mini player";
inline constexpr const char* kMiniDocument = "index.html?mini=1";
inline constexpr int kMiniWidth = 420;
inline constexpr int kMiniHeight = 176;

class Windows : public WindowHost {
 public:
  // Builds the main window, shows it and starts loading its document.
  // `on_main_close` answers the main window's close requests; the window stays unless it acts.
  static std::unique_ptr<Windows> create(GtkApplication* application, WebKitWebContext* context,
                                         BridgeHost& bridge, const AppConfig& config,
                                         std::function<void()> on_main_close);
  ~Windows() override;
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  void show_main() override;  // shows, raises and focuses
  void hide_main();
  // On screen: neither hidden nor minimised.
  bool main_shown() const;
  void show_mini_in_corner();
  void hide_mini() override;
  Status set_mini_always_on_top(bool on_top) override;

 private:
  Windows() = default;
  static gboolean on_mini_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_main_delete(GtkWidget*, GdkEvent*, gpointer self);
  void create_mini();

  GtkApplication* application_ = nullptr;
  BridgeHost* bridge_ = nullptr;
  GtkWindow* main_ = nullptr;
  WebKitWebView* main_view_ = nullptr;
  GtkWindow* mini_ = nullptr;  // null until first shown
  bool mini_on_top_ = false;
  std::function<void()> main_close_;
};

// The 32x32 RGBA icon as a pixbuf, or null when the configuration carries none.
GdkPixbuf* icon_pixbuf(const AppConfig& config);

}  // namespace ondalume::desktop
