// The program users run: no test script, no inspector.
#include "shell/desktop/test_hooks.hpp"

namespace ondalume::desktop::test_hooks {

std::string main_window_script() {
  return {};
}
bool page_console() {
  return false;
}

}  // namespace ondalume::desktop::test_hooks
