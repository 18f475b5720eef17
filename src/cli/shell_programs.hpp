#pragma once
// On Linux each shell lives in a program of its own beside `ondalume`: the desktop shell in
// `ondalume-desktop` (GTK and WebKit), the web shell in `ondalume-web` (the HTTP server and the
// embedded UI). So the command-line modes load neither, and `--call` starts as fast as loading
// libcurl allows.
// A program asked for a shell it does not hold becomes the program that holds it.

namespace ondalume {

inline constexpr const char* kDesktopProgramName = "ondalume-desktop";
inline constexpr const char* kWebProgramName = "ondalume-web";

// Replaces this process with PROGRAM (one of the names above) from this program's folder, same
// arguments. Returns only on failure, with the exit code after printing the start-up message.
int exec_shell_program(const char* program, char** argv);

}  // namespace ondalume
