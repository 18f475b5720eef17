#pragma once
// The host's one thread for windows and web views: work from other threads (a command's
// answer, an event) is posted to it and runs between window messages.
#include <functional>

namespace ondalume::windows_host {

// Makes the hidden window the posted work goes to; call once on the UI thread, before any post.
void start_ui_thread_queue();
// Safe from any thread. Work posted after the queue has gone is dropped.
void run_on_ui_thread(std::function<void()> work);
void stop_ui_thread_queue();

}  // namespace ondalume::windows_host
