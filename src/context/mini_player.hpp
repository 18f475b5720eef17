#pragma once
// The backend side of the mini player: window actions it asks for, and the controls it relays
// to the main window's player as "mini-player-action".
#include <optional>
#include <string>

#include "context/app_context.hpp"

namespace ondalume {

inline constexpr const char* kUnknownMiniControl = "Controle desconhecido";
inline constexpr const char* kMiniPlayerActionEvent = "mini-player-action";

Status mini_player_action(AppContext& app, const std::string& action, std::optional<double> value);

}  // namespace ondalume
