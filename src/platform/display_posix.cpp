#include <cstdlib>

#include "platform/display.hpp"

namespace ondalume {

// An X11 or a Wayland session names its display in the environment.
bool has_graphical_display() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace ondalume
