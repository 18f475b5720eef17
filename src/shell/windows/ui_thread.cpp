/*
 * Carries closures from other threads to the UI thread through a message-only window: each is
 * moved to the heap, its pointer travels in a posted message, and the window procedure runs and
 * frees it. A successful post passes on the ownership; otherwise the sender deletes the closure.
 * The window belongs to the thread that starts the queue, so that thread must also dispatch
 * messages and stop the queue.
 */
#include "shell/windows/ui_thread.hpp"

#include <windows.h>

#include <atomic>
#include <memory>

namespace ondalume::windows_host {

namespace {

constexpr UINT kRunWork = WM_APP + 10;
std::atomic<HWND> queue_window{nullptr};

LRESULT CALLBACK queue_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunWork) {
    // Owned before the call, so the closure is freed however the call ends.
    std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lparam));
    (*work)();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void start_ui_thread_queue() {
  WNDCLASSW type{};
  type.lpfnWndProc = queue_procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"OndalumeQueue";
  RegisterClassW(&type);
  // A message-only window: never shown, not found by window searches.
  queue_window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 type.hInstance, nullptr);
}

void run_on_ui_thread(std::function<void()> work) {
  auto* held = new std::function<void()>(std::move(work));
  HWND window = queue_window.load();
  if (!window || !PostMessageW(window, kRunWork, 0, reinterpret_cast<LPARAM>(held))) delete held;
}

void stop_ui_thread_queue() {
  // Cleared first: calls that load the handle from here on find null and drop their work instead
  // of posting to a window about to go.
  HWND window = queue_window.exchange(nullptr);
  if (!window) return;
  // Work already posted is let go without running: what it refers to is going.
  MSG message;
  while (PeekMessageW(&message, window, kRunWork, kRunWork, PM_REMOVE))
    delete reinterpret_cast<std::function<void()>*>(message.lParam);
  DestroyWindow(window);
}

}  // namespace ondalume::windows_host
