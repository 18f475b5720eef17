#pragma once
// The desktop application on Windows (Win32 and WebView2): the main window and the mini
// window on the embedded UI, the notification-area icon with its menu, one instance per user,
// and the rules for closing and exiting. Without the WebView2 runtime the main window says so
// and the UI opens in the browser through the program's loopback web shell.
#include "bridge/command_table.hpp"
#include "context/app_context.hpp"
#include "shell/update_bridge.hpp"

namespace ondalume {

// Runs until "Sair" in the tray; returns the exit code. A second launch brings the running
// instance's main window forward and returns 0.
int run_windows_host(const CommandTable& table, AppContext& app, BeforeRestart before_restart);

}  // namespace ondalume
