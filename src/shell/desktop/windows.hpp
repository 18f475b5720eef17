#pragma once
// The two windows: "main" (the configuration's window, hidden instead of closed) and "mini"
// (the borderless mini player, created hidden, shown from the tray in the corner of the work
// area, hidden again when it loses the focus unless it is kept on top).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "app/window_host.hpp"
#include "shell/desktop/bridge_host.hpp"
#include "shell/embedded/config.hpp"

namespace ondalume::desktop {

inline constexpr const char* kMiniTitle = "Ondalume - Mini player";
inline constexpr const char* kMiniDocument = "index.html?mini=1";
inline constexpr int kMiniWidth = 420;
inline constexpr int kMiniHeight = 176;

class Windows : public WindowHost {
 public:
  // Builds both windows and starts loading their documents; the main window is shown.
  static std::unique_ptr<Windows> create(GtkApplication* application,
                                         WebKitWebContext* context, BridgeHost& bridge,
                                         const AppConfig& config);
  ~Windows() override;
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  void show_main() override;  // shows, raises and focuses
  void show_mini_in_corner();
  void hide_mini() override;
  Status set_mini_always_on_top(bool on_top) override;

 private:
  Windows() = default;
  static gboolean on_mini_focus_out(GtkWidget*, GdkEvent*, gpointer self);

  GtkWindow* main_ = nullptr;
  GtkWindow* mini_ = nullptr;
  bool mini_on_top_ = false;
};

// The 32x32 RGBA icon as a pixbuf, or null when the configuration carries none.
GdkPixbuf* icon_pixbuf(const AppConfig& config);

}  // namespace ondalume::desktop
