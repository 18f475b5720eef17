#pragma once
// The desktop application on GTK and WebKitGTK: the two windows on the embedded UI, the
// command bridge, the tray, one instance per user, and the rules for closing and exiting.
#include "bridge/command_table.hpp"
#include "context/app_context.hpp"
#include "shell/host/start_failure.hpp"
#include "shell/update_bridge.hpp"

namespace ondalume {

// Runs until "Sair" in the tray (or a termination signal); returns the exit code. A second
// launch hands over to the running instance, which shows its main window, and returns 0.
// An update's restart runs `before_restart` first.
int run_desktop_shell(const CommandTable& table, AppContext& app, BeforeRestart before_restart);

}  // namespace ondalume
