#pragma once
// Where the tray puts the mini window: the bottom-right corner of the primary monitor's
// work area (the screen without panels), kept off the edges by a margin. Everything here is
// in physical pixels.

namespace ondalume {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Size {
  int width = 0;
  int height = 0;
};

struct Point {
  int x = 0;
  int y = 0;
};

inline constexpr int kMiniWindowMargin = 12;
// Used when the window cannot tell its outer size.
inline constexpr Size kMiniWindowFallbackSize{420, 176};

Point mini_window_position(const Rect& work_area, const Size& window,
                           int margin = kMiniWindowMargin);

}  // namespace ondalume
