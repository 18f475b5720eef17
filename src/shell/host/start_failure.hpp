#pragma once
// The desktop shells' one message for a start that failed (the windows or the tray could not
// be made), followed by the cause.

namespace ondalume {

inline constexpr const char* kFatalStartMessage = "erro ao executar o Ondalume";

}  // namespace ondalume
