#include "platform/display.hpp"

#include <glib.h>

namespace ondalume {

// An X11 or a Wayland session names its display in the environment.
bool has_graphical_display() { return g_getenv("DISPLAY") || g_getenv("WAYLAND_DISPLAY"); }

}  // namespace ondalume
