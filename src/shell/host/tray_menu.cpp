/*
 * Maps a chosen menu identifier to a shell action or an event, and holds back quitting while the
 * recorder is busy.
 */
#include "shell/host/tray_menu.hpp"

#include <optional>

namespace ondalume {

void choose_tray_entry(AppContext& app, std::string_view identifier,
                       const TrayMenuActions& actions) {
  if (identifier == "open") {
    actions.show_main();
  } else if (identifier == "toggle-playback") {
    (void)app.events.emit(kTrayToggleEvent, std::nullopt, nullptr);
  } else if (identifier == "quit") {
    if (is_recording(app.recorder)) {
      actions.show_main();
      (void)app.events.emit(kTrayExitBlockedEvent, std::nullopt, nullptr);
      // Without this return the refusal would go on to quit.
      return;
    }
    actions.quit();
  }
}

}  // namespace ondalume
