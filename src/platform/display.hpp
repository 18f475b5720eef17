#pragma once
// Whether windows can be shown at all.

namespace ondalume {

// True when the session has a graphical display to open windows on.
bool has_graphical_display();

}  // namespace ondalume
