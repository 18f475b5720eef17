#pragma once
// Work that must happen on the GTK main thread (touching windows and web views), handed over
// from whichever thread has it: run at once when already there, else queued to the loop.
#include <functional>

namespace ondalume::desktop {

void run_on_main_thread(std::function<void()> work);

}  // namespace ondalume::desktop
