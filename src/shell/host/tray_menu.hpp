#pragma once
// The tray icon's menu, the same on every desktop: its entries, and what choosing one does.
// Each desktop shell draws the menu its own way and hands the chosen identifier here.
#include <functional>
#include <string_view>

#include "context/app_context.hpp"

namespace ondalume {

struct TrayEntry {
  int id;                  // the menu item's number in the system's menu
  const char* identifier;  // what choose_tray_entry receives
  const char* label;
};

inline constexpr TrayEntry kTrayEntries[] = {
    {1, "open", "Abrir Ondalume"},
    {2, "toggle-playback", "Reproduzir / Pausar"},
    {3, "quit", "Sair"},
};

inline constexpr const char* kTrayToggleEvent = "tray-toggle-playback";
inline constexpr const char* kTrayExitBlockedEvent = "tray-exit-blocked";

// What the shell does for the menu.
struct TrayMenuActions {
  std::function<void()> show_main;  // shows, raises and focuses the main window
  std::function<void()> quit;       // ends the program (exit code 0)
};

// "Sair" is refused while a recording runs: the main window comes forward and every window
// hears "tray-exit-blocked", whose page says why. An unknown identifier does nothing.
void choose_tray_entry(AppContext& app, std::string_view identifier,
                       const TrayMenuActions& actions);

}  // namespace ondalume
