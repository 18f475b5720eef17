/*
 * Runs the program as a single-instance desktop application with a main window, a frameless mini
 * window and a tray icon. A later launch signals the running one and ends; otherwise DPI
 * awareness, COM and the work queue are set up before the first window, and messages are pumped
 * until quit. One window procedure finds the host through each window's user data and passes
 * messages on to the main or mini handler. If WebView2 is missing or fails, the main window shows
 * a message and the UI opens in the browser. Teardown stops the queue first, then takes the host
 * apart.
 */
#include "shell/windows/windows_host.hpp"

#include <windows.h>

#include <iostream>
#include <memory>
#include <optional>

#include "bridge/page_events.hpp"
#include "context/session.hpp"
#include "context/window_host.hpp"
#include "platform/windows_text.hpp"
#include "shell/embedded/config.hpp"
#include "shell/host/placement.hpp"
#include "shell/host/start_failure.hpp"
#include "shell/host/tray_menu.hpp"
#include "shell/page_config.hpp"
#include "shell/windows/browser_fallback.hpp"
#include "shell/windows/tray_icon.hpp"
#include "shell/windows/ui_thread.hpp"
#include "shell/windows/web_views.hpp"
#include "shell/windows/webview2_loader.hpp"

namespace ondalume {

namespace {

using namespace windows_host;

constexpr const wchar_t* kMainClass = L"OndalumeMain";
constexpr const wchar_t* kMiniClass = L"OndalumeMini";
constexpr const char* kMiniTitle = "Ondalume - Mini player";
constexpr const char* kMiniDocument = "index.html?mini=1";
constexpr Size kMiniInnerSize{420, 176};
constexpr int kOpenInBrowserButton = 100;  // beside the tray entries' ids

// A second launch finds the first by its main window's class and asks it for the window.
UINT show_main_message() {
  // Both processes register the same text and so get the same message number, which lets one post
  // it to the other.
  static const UINT message = RegisterWindowMessageW(L"br.com.ondalume.desktop.show-main");
  return message;
}

// Logical pixels (96 per inch) in the physical pixels of the primary screen.
int physical(int logical) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  // At 144 dots per inch, 420 logical pixels become 420 * 144 / 96 = 630; at 96 the number stays
  // as it is.
  return MulDiv(logical, dpi, 96);
}

// The windows are placed and measured in physical pixels; without this Windows would scale
// them as bitmaps, blurred.
void use_physical_pixels() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  // Looked up by name because older Windows versions do not export it; there, or when the call is
  // refused, the plain system-wide awareness is used.
  auto set_context = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
  if (!set_context || !set_context(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4))))
    SetProcessDPIAware();
}

// Owns the windows, the tray icon and the services behind the pages. The backend reaches it as a
// WindowHost through app_.windows, which is set only between a successful creation of the windows
// and tray and the destructor.
class Host final : public WindowHost {
 public:
  // Members are built in the order they are declared, not as listed here. `session_` takes
  // pointers from `page_events_` and `update_`, so both must stay declared above it.
  Host(const CommandTable& table, AppContext& app, BeforeRestart before_restart)
      : app_(app),
        config_(build_app_config(app.endpoints)),
        update_(std::make_unique<UpdateBridge>(app, std::move(before_restart))),
        page_events_(std::make_unique<PageEvents>(run_on_ui_thread)),
        session_(std::make_unique<Session>(table, app, page_events_.get(), update_->commands())) {}

  ~Host() override {
    // Taken back first, so that the backend no longer finds this object while it is being taken
    // apart.
    app_.windows = nullptr;
    session_.reset();  // the calls in flight answer, then the backend's events stop here
    update_.reset();   // once no command of its own runs
    // The views close while the windows they sit in still exist, and the tray icon goes while its
    // window does. DestroyWindow still sends messages to this object; they find `views_` null and
    // skip it.
    views_.reset();
    tray_.reset();
    if (mini_) DestroyWindow(mini_);
    if (main_) DestroyWindow(main_);
  }

  // Stops with an error at the first window or tray icon that cannot be made. A missing WebView2
  // is not an error here: the program starts with the message instead.
  Status set_up() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = procedure;
    type.hInstance = instance;
    type.hIcon = program_icon();
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A window class accepts a system colour's index plus one in place of a brush handle.
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = kMainClass;
    RegisterClassExW(&type);
    type.lpszClassName = kMiniClass;
    RegisterClassExW(&type);

    const WindowSettings& settings = config_.main_window;
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int width = physical(settings.width), height = physical(settings.height);
    // Centred in the work area: with an area from 0 to 1920 and a window 1200 wide, the left edge
    // is (1920 - 1200) / 2 = 360. The last argument, `this`, reaches `procedure` with WM_NCCREATE.
    main_ = CreateWindowExW(0, kMainClass, wide_from_utf8(settings.title).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            area.left + (area.right - area.left - width) / 2,
                            area.top + (area.bottom - area.top - height) / 2, width, height,
                            nullptr, nullptr, instance, this);
    if (!main_) return fail(last_windows_error());
    // No frame and no taskbar button; its outer size is its inner size.
    mini_ = CreateWindowExW(WS_EX_TOOLWINDOW, kMiniClass, wide_from_utf8(kMiniTitle).c_str(),
                            WS_POPUP | WS_CLIPCHILDREN, 0, 0, physical(kMiniInnerSize.width),
                            physical(kMiniInnerSize.height), nullptr, nullptr, instance, this);
    if (!mini_) return fail(last_windows_error());
    auto tray = TrayIcon::add(main_);
    if (!tray) return fail(tray.error());
    tray_.emplace(std::move(tray).value());
    // Published only now, when the window handles that show_main and hide_mini use are valid.
    app_.windows = this;
    ShowWindow(main_, SW_SHOWNORMAL);
    UpdateWindow(main_);

    if (CreateEnvironmentFn create = find_webview2()) {
      start_web_views(create);
    } else {
      show_runtime_missing();
    }
    return done();
  }

  void show_main() override {
    // SW_SHOW alone would leave a minimised window minimised, while SW_RESTORE would also undo a
    // maximised one, so the state decides.
    ShowWindow(main_, IsIconic(main_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(main_);
  }

  void hide_mini() override { ShowWindow(mini_, SW_HIDE); }

  Status set_mini_always_on_top(bool on_top) override {
    if (!SetWindowPos(mini_, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE))
      return fail(last_windows_error());
    // Recorded only after Windows has accepted the change; mini_message reads it to decide whether
    // losing the focus hides the window.
    mini_on_top_ = on_top;
    return done();
  }

  // The bottom-right corner of the primary screen's work area (without the taskbar).
  void show_mini_in_corner() {
    RECT area, outer;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
      // Kept when the window cannot be measured or has no width.
      Size size = kMiniWindowFallbackSize;
      if (GetWindowRect(mini_, &outer) && outer.right > outer.left)
        size = {outer.right - outer.left, outer.bottom - outer.top};
      Point corner = mini_window_position(
          {area.left, area.top, area.right - area.left, area.bottom - area.top}, size);
      // The zero size is ignored because of SWP_NOSIZE, and SWP_NOZORDER leaves an always-on-top
      // setting as it is.
      SetWindowPos(mini_, nullptr, corner.x, corner.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(mini_, SW_SHOW);
    // Being active matters beyond the keyboard: the window hides itself on losing activation,
    // which it can only lose after having had it.
    SetForegroundWindow(mini_);
  }

 private:
  void start_web_views(CreateEnvironmentFn create) {
    // Stored before `start` is called, so the size and focus messages that follow already find the
    // object. The hooks capture this host, which destroys the views in its own destructor.
    views_ = std::make_unique<WebViews>(
        app_, config_, session_->dispatcher(), *page_events_, *update_,
        page_config(config_.services, update_->updates_from_system()),
        WebViews::Hooks{[this] { show_mini_in_corner(); },
                        [this](const std::string& why) {
                          std::cerr << "ondalume: WebView2: " << why << "\n";
                          show_runtime_missing();
                        }});
    views_->start(create, {{config_.main_window.label, {main_, config_.main_window.document}},
                           {"mini", {mini_, kMiniDocument}}});
  }

  // The main window says what is missing and offers the browser, which opens at once.
  void show_runtime_missing() {
    // The failure hook can be called more than once, for instance by each window's controller;
    // only the first call adds the controls and opens the browser.
    if (message_) return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    // Both controls are made with no size and get their place from lay_out_message. As children of
    // the main window they are destroyed with it.
    message_ = CreateWindowExW(0, L"STATIC", wide_from_utf8(kRuntimeMissing).c_str(),
                               WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 0, 0, main_, nullptr,
                               instance, nullptr);
    button_ = CreateWindowExW(
        0, L"BUTTON", wide_from_utf8(kOpenInBrowser).c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, main_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOpenInBrowserButton)), instance, nullptr);
    SendMessageW(message_, WM_SETFONT, font, TRUE);
    SendMessageW(button_, WM_SETFONT, font, TRUE);
    lay_out_message();
    open_in_browser();
  }

  void lay_out_message() {
    // Each size change of the main window comes here, also when no message is shown.
    if (!message_) return;
    RECT client;
    GetClientRect(main_, &client);
    const int width = client.right - client.left, middle = (client.bottom - client.top) / 2;
    // At 96 dots per inch in an 800 by 600 client area, the middle is 300: the text is 752 wide
    // and runs from 252 to 292, and the button starts at (800 - 200) / 2 = 300 across and 308
    // down.
    MoveWindow(message_, physical(24), middle - physical(48), width - physical(48), physical(40),
               TRUE);
    MoveWindow(button_, (width - physical(200)) / 2, middle + physical(8), physical(200),
               physical(32), TRUE);
  }

  void open_in_browser() {
    if (auto opened = fallback_.open(); !opened)
      std::cerr << "ondalume: " << opened.error() << "\n";
  }

  // Ends the message loop in run_windows_host, which returns this 0 as the exit code.
  void quit() { PostQuitMessage(0); }

  // The button and the tray menu both arrive as WM_COMMAND and are told apart by id alone, so a
  // tray entry must not use the button's number. An unknown id does nothing.
  void on_command(int id) {
    if (id == kOpenInBrowserButton) return open_in_browser();
    for (const TrayEntry& entry : kTrayEntries)
      if (entry.id == id)
        choose_tray_entry(app_, entry.identifier, {[this] { show_main(); }, [this] { quit(); }});
  }

  // Only a left click, when the button is released, shows the mini window; a right click
  // opens the menu.
  void on_tray(LPARAM event) {
    // The icon is added without asking for a newer notification version, so the event is the plain
    // mouse message.
    if (event == WM_LBUTTONUP) show_mini_in_corner();
    if (event == WM_RBUTTONUP || event == WM_CONTEXTMENU) tray_->show_menu();
  }

  LRESULT main_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_CLOSE:  // the program lives in the tray: closing only hides
        ShowWindow(main_, SW_HIDE);
        return 0;
      case WM_GETMINMAXINFO: {
        // Windows asks while the user drags the border; the limits are worked out in physical
        // pixels, like the window itself.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = {physical(config_.main_window.min_width),
                                  physical(config_.main_window.min_height)};
        return 0;
      }
      case WM_SIZE:
        if (views_) views_->fit("main");
        lay_out_message();
        return 0;
      case WM_SETFOCUS:  // the keys go to the page, which lives in a window of WebView2's
        if (views_) views_->focus("main");
        return 0;
      case WM_COMMAND:
        on_command(LOWORD(wparam));
        return 0;
      case kTrayMessage:
        on_tray(LOWORD(lparam));
        return 0;
    }
    // Registered messages get their numbers at run time, so they cannot be case labels in the
    // switch above.
    if (message == show_main_message()) {
      show_main();
      return 0;
    }
    if (message == TrayIcon::taskbar_created_message() && tray_) tray_->add_again();
    return DefWindowProcW(main_, message, wparam, lparam);
  }

  LRESULT mini_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_ACTIVATE:  // and on to the default handling, which moves the keyboard focus
        // Clicking elsewhere puts the mini window away, unless the user has pinned it on top.
        if (LOWORD(wparam) == WA_INACTIVE && !mini_on_top_) ShowWindow(mini_, SW_HIDE);
        break;
      case WM_SIZE:
        if (views_) views_->fit("mini");
        return 0;
      case WM_SETFOCUS:
        if (views_) views_->focus("mini");
        return 0;
      case WM_CLOSE:
        ShowWindow(mini_, SW_HIDE);
        return 0;
    }
    return DefWindowProcW(mini_, message, wparam, lparam);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      // WM_NCCREATE carries the pointer given to CreateWindowExW; stored with the window, it is
      // found again for the messages that follow.
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // While CreateWindowExW is still running, `main_` and `mini_` have not been assigned, so the
    // messages sent during creation match neither and get the default handling.
    if (host && window == host->main_) return host->main_message(message, wparam, lparam);
    if (host && window == host->mini_) return host->mini_message(message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
  }

  AppContext& app_;
  // The views keep a reference to this, so it must live at least as long as they do.
  AppConfig config_;
  std::unique_ptr<UpdateBridge> update_;  // reads the program's path now, before an update
  std::unique_ptr<PageEvents> page_events_;
  std::unique_ptr<Session> session_;
  // Null until WebView2 has been found, and null again during teardown, so the message handlers
  // test it before use.
  std::unique_ptr<WebViews> views_;
  std::optional<TrayIcon> tray_;
  BrowserFallback fallback_;
  HWND main_ = nullptr;
  HWND mini_ = nullptr;
  HWND message_ = nullptr;  // the runtime-missing text and its button, when shown
  HWND button_ = nullptr;
  bool mini_on_top_ = false;
};

// The first instance holds the name while it runs; a later one brings its window forward.
bool hand_over_to_running_instance(const std::string& identifier, HANDLE& held) {
  // "Local\" limits the name to the user's session, so two signed-in users can each run an
  // instance. If the mutex cannot be made for some other reason, the start goes on as the first
  // instance.
  held = CreateMutexW(nullptr, FALSE, wide_from_utf8("Local\\" + identifier).c_str());
  if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  // The running instance may take the foreground, which Windows grants only when asked.
  AllowSetForegroundWindow(ASFW_ANY);
  if (HWND running = FindWindowW(kMainClass, nullptr))
    PostMessageW(running, show_main_message(), 0, 0);
  return true;
}

// Started from Explorer, a console program gets a console window of its own: it goes, while
// one the user started it from stays.
void leave_own_console() {
  DWORD processes[2];
  // The count includes this process: 1 means the console exists for it alone, while one started
  // from a shell shares it and counts at least 2. Without a console the result is 0 and nothing is
  // freed.
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

}  // namespace

int run_windows_host(const CommandTable& table, AppContext& app, BeforeRestart before_restart) {
  // The name lasts as long as a handle to it is open, so the first instance closes its own only
  // after everything else is down.
  HANDLE instance_name = nullptr;
  if (hand_over_to_running_instance(build_app_config(app.endpoints).identity.identifier,
                                    instance_name)) {
    if (instance_name) CloseHandle(instance_name);
    return 0;
  }
  // Has to come before the first window, since Windows settles the process's awareness by then.
  use_physical_pixels();
  // WebView2 and the folder dialog both need the UI thread in a single-threaded apartment.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  start_ui_thread_queue();
  int code = 0;
  {
    // The block ends the host before CoUninitialize, because its destructor still releases COM
    // objects.
    Host host(table, app, std::move(before_restart));
    if (auto started = host.set_up(); !started) {
      std::cerr << kFatalStartMessage << ": " << started.error() << "\n";
      code = 1;
    } else {
      // Left until set-up has succeeded, so a fatal start message is written while the console is
      // still attached.
      leave_own_console();
      MSG message;
      // GetMessageW gives 0 for the quit message and -1 on an error; the comparison ends the loop
      // on both.
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      code = static_cast<int>(message.wParam);
    }
    // Stopped while the host is still alive, so waiting closures are deleted before the objects
    // they point to. What the host's teardown tries to post afterwards is dropped.
    stop_ui_thread_queue();
  }
  CoUninitialize();
  if (instance_name) CloseHandle(instance_name);
  return code;
}

}  // namespace ondalume
