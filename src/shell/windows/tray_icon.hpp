#pragma once
// The notification-area icon (Shell_NotifyIconW) of a window, which receives its clicks as
// kTrayMessage: the icon of the program (resource 1) or the system's application icon, and no
// tooltip. The menu sends the chosen entry's id (kTrayEntries) to the window as WM_COMMAND.
#include <windows.h>

#include "core/result.hpp"

namespace ondalume::windows_host {

inline constexpr UINT kTrayMessage = WM_APP + 1;
inline constexpr UINT kTrayIconId = 1;

class TrayIcon {
 public:
  static Result<TrayIcon> add(HWND window);
  TrayIcon(TrayIcon&& other) noexcept : window_(other.window_), icon_(other.icon_) {
    other.window_ = nullptr;
  }
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  TrayIcon& operator=(TrayIcon&&) = delete;
  ~TrayIcon();

  // Explorer forgets the icons when it restarts; it then broadcasts this message.
  static UINT taskbar_created_message();
  void add_again();
  // Opens the menu at the mouse pointer.
  void show_menu() const;

 private:
  TrayIcon(HWND window, HICON icon) : window_(window), icon_(icon) {}
  bool notify(DWORD what) const;

  HWND window_;
  HICON icon_;
};

// The program's icon (resource 1), else the system's application icon.
HICON program_icon();

}  // namespace ondalume::windows_host
