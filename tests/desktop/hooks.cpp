// The desktop tests' build of the hooks: a page script from ONDALUME_DESKTOP_TEST_SCRIPT, and
// the inspector with the pages' console on stdout when ONDALUME_DEVTOOLS is set.
#include <glib.h>

#include <fstream>
#include <sstream>

#include "shell/desktop/test_hooks.hpp"

namespace ondalume::desktop::test_hooks {

std::string main_window_script() {
  const char* path = g_getenv("ONDALUME_DESKTOP_TEST_SCRIPT");
  if (!path || !*path) return {};
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool page_console() {
  return g_getenv("ONDALUME_DEVTOOLS") != nullptr;
}

}  // namespace ondalume::desktop::test_hooks
