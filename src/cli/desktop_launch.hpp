#pragma once
// The desktop shell lives in a program of its own, `ondalume-desktop`, beside this one, so
// the command-line and web modes never load the GTK and WebKit libraries (a large share of
// start-up time and memory). With a display and no mode option, `ondalume` becomes it.

namespace ondalume {

inline constexpr const char* kDesktopProgramName = "ondalume-desktop";

// Replaces this process with the desktop program, same arguments. Returns only on failure,
// with the exit code after printing the fatal start-up message.
int exec_desktop_program(char** argv);

}  // namespace ondalume
