#include "shell/host/placement.hpp"

#include <gtest/gtest.h>

using namespace ondalume;

struct PlacementCase {
  const char* name;
  Rect work_area;
  Size window;
  Point expected;
};

TEST(MiniWindowPlacement, SitsInTheBottomRightCornerOfTheWorkAreaWithItsMargin) {
  const PlacementCase cases[] = {
      // Taskbar at the bottom of a 1920x1080 screen.
      {"bottom panel", {0, 0, 1920, 1040}, {420, 176}, {1488, 852}},
      // A panel on the left moves the work area's origin; the corner follows it.
      {"left panel", {64, 0, 1856, 1080}, {420, 176}, {1488, 892}},
      // Primary monitor to the right of a second one, scaled 2x (physical pixels).
      {"second monitor at 2x", {2560, 0, 3840, 2100}, {840, 352}, {5548, 1736}},
  };
  for (const auto& c : cases) {
    Point p = mini_window_position(c.work_area, c.window);
    EXPECT_EQ(p.x, c.expected.x) << c.name;
    EXPECT_EQ(p.y, c.expected.y) << c.name;
  }
}
