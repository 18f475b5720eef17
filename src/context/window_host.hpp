#pragma once
// The window operations the backend's commands need from a shell that has windows. The desktop
// shell implements it; the web shell and the command-line modes have no windows and leave
// AppContext::windows null, which makes these operations succeed without effect.
#include "core/result.hpp"

namespace ondalume {

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Keeps the mini window above the others, or stops doing so. Without a mini window: done.
  // A refusal of the windowing system comes back as its error text.
  virtual Status set_mini_always_on_top(bool on_top) = 0;
  // Hides the mini window; failures are not reported.
  virtual void hide_mini() = 0;
  // Shows the main window and gives it the focus; failures are not reported.
  virtual void show_main() = 0;
};

}  // namespace ondalume
