// Looks at the desktop host's windows from another process under Wine, the way a user's
// desktop would see them: tests/windows/desktop_host.sh asks, this answers with its exit code
// (0 yes, 1 no) and prints what it read.
//   window_probe texts TITLE      the visible top-level window TITLE exists; prints its controls'
//   texts window_probe hidden TITLE     the window TITLE exists and is hidden window_probe close
//   TITLE      asks the window to close, as its close button does window_probe tray TITLE       the
//   window TITLE has its icon in the notification area window_probe menu TITLE ID    chooses the
//   tray menu's entry ID
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

HWND find(const wchar_t* title) {
  return FindWindowW(nullptr, title);
}

BOOL CALLBACK print_text(HWND child, LPARAM) {
  wchar_t text[512];
  GetWindowTextW(child, text, 512);
  char utf8[2048];
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  std::printf("%s\n", utf8);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring what = argv[1];
  HWND window = find(argv[2]);
  if (!window) return 1;
  if (what == L"texts") {
    if (!IsWindowVisible(window)) return 1;
    EnumChildWindows(window, print_text, 0);
    return 0;
  }
  if (what == L"hidden") return IsWindowVisible(window) ? 1 : 0;
  if (what == L"close") return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  if (what == L"tray") {
    // Changing an icon that is not there fails: the shell knows the window's icon 1.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    return Shell_NotifyIconW(NIM_MODIFY, &data) ? 0 : 1;
  }
  if (what == L"menu" && argc > 3)
    return PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(_wtoi(argv[3])), 0) ? 0 : 1;
  return 2;
}
