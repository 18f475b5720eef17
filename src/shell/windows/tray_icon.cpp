/*
 * Puts the program's icon in the notification area and ties it to an object's lifetime. Adding,
 * adding again and removing all go through one call that names the icon by window and id, so the
 * window must outlive the object. Clicks and menu choices come back to that window as messages.
 */
#include "shell/windows/tray_icon.hpp"

#include <shellapi.h>

#include "platform/windows_text.hpp"
#include "shell/host/tray_menu.hpp"

namespace ondalume::windows_host {

namespace {

constexpr const char* kTrayFailed = "nao foi possivel criar o icone da bandeja";

}  // namespace

HICON program_icon() {
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  return icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

Result<TrayIcon> TrayIcon::add(HWND window) {
  TrayIcon tray(window, program_icon());
  // On failure the error text is read before `tray` goes out of scope, whose destructor calls the
  // shell again.
  if (!tray.notify(NIM_ADD)) return fail(std::string(kTrayFailed) + ": " + last_windows_error());
  return tray;
}

TrayIcon::~TrayIcon() {
  // The move constructor clears the source's window, so a moved-from object does not remove the
  // icon its successor now holds.
  if (window_) notify(NIM_DELETE);
}

UINT TrayIcon::taskbar_created_message() {
  // Registered on the first call and remembered; Windows gives the same number for the same text
  // to every program in the session, so Explorer's broadcast matches it.
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

void TrayIcon::add_again() {
  notify(NIM_ADD);
}

bool TrayIcon::notify(DWORD what) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON;  // no NIF_TIP: no tooltip
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = icon_;
  return Shell_NotifyIconW(what, &data);
}

void TrayIcon::show_menu() const {
  HMENU menu = CreatePopupMenu();
  for (const TrayEntry& entry : kTrayEntries)
    AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(entry.id),
                wide_from_utf8(entry.label).c_str());
  POINT at;
  GetCursorPos(&at);
  // Without the window in front, the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(window_);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, window_, nullptr);
  // An empty message after the menu makes the window's thread take another turn; without it the
  // next menu can vanish as soon as it opens.
  PostMessageW(window_, WM_NULL, 0, 0);
  DestroyMenu(menu);
}

}  // namespace ondalume::windows_host
