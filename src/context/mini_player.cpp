#include "context/mini_player.hpp"

#include <array>
#include <string_view>

#include "context/window_host.hpp"

namespace ondalume {

namespace {
// Controls the main window's player carries out itself.
constexpr std::array<std::string_view, 6> kRelayed = {"snapshot", "toggle", "volume",
                                                      "stop",     "next",   "previous"};
}  // namespace

Status mini_player_action(AppContext& app, const std::string& action, std::optional<double> value) {
  if (action == "pin") {
    if (!app.windows) return done();
    return app.windows->set_mini_always_on_top(value && *value == 1);
  }
  if (action == "hide") {
    if (app.windows) app.windows->hide_mini();
    return done();
  }
  if (action == "open") {
    if (app.windows) app.windows->show_main();
    return done();
  }
  for (auto relayed : kRelayed) {
    if (action != relayed) continue;
    OrderedJson payload = {{"action", action},
                           {"value", value ? OrderedJson(*value) : OrderedJson(nullptr)}};
    return app.events.emit(kMiniPlayerActionEvent, "main", payload);
  }
  return fail(kUnknownMiniControl);
}

}  // namespace ondalume
