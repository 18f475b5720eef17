#include <windows.h>

#include "platform/display.hpp"

namespace ondalume {

// A service or a scheduled task without a logged-on user runs in a window station nobody
// sees; the user's desktop session is the visible one.
bool has_graphical_display() {
  USEROBJECTFLAGS flags{};
  HWINSTA station = GetProcessWindowStation();
  return station && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
         (flags.dwFlags & WSF_VISIBLE);
}

}  // namespace ondalume
