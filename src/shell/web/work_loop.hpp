#pragma once
// The web shell's loop thread: the thread that runs `WebShell::run()` takes work handed to it
// from the connection threads, one piece at a time and in order, so the request layer and the
// page events (touched on the loop thread only) need no locks of their own.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ondalume::web {

class WorkLoop {
 public:
  // At once when called on the loop thread, else queued.
  void run_on_loop(std::function<void()> work);
  // Runs the queued work on the calling thread until quit(); a quit that came first still
  // counts.
  void run();
  void quit();
  // Runs what is queued now on the calling thread, which is the loop thread meanwhile (for the
  // shell's end, once run() has returned).
  void drain();

 private:
  // Runs queued work on the calling thread: until quit() when `wait`, else what is there.
  void run_queued(bool wait);
  std::function<void()> next(std::unique_lock<std::mutex>& lock, bool wait);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  std::thread::id loop_thread_;
  bool quitting_ = false;
};

}  // namespace ondalume::web
