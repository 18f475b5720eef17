/*
 * Subtracts window and margin from the work area's far edges: 1920 wide from x 0, window 420,
 * margin 12 gives x 1488.
 */
#include "shell/host/placement.hpp"

namespace ondalume {

Point mini_window_position(const Rect& work_area, const Size& window, int margin) {
  return {work_area.x + work_area.width - window.width - margin,
          work_area.y + work_area.height - window.height - margin};
}

}  // namespace ondalume
