#pragma once
// What the desktop tests drive the program through. Only the test build of the desktop program
// (`ondalume-desktop-test`, tests/desktop) reads anything here; the programs users run link
// the empty answers of hooks/shipped.cpp, so no environment variable changes what they do.
#include <string>

namespace ondalume::desktop::test_hooks {

// A script run in the main window once its document is ready; empty for none.
std::string main_window_script();
// Whether the pages get the inspector and write their console to standard output.
bool page_console();

}  // namespace ondalume::desktop::test_hooks
