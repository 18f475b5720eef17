/*
 * Work queues under one mutex and runs with it released, in the order it came, on whichever thread
 * is inside run() or drain(); that thread's id marks it as the loop thread.
 */
#include "shell/web/work_loop.hpp"

namespace ondalume::web {

void WorkLoop::run_on_loop(std::function<void()> work) {
  std::unique_lock lock(mutex_);
  if (loop_thread_ == std::this_thread::get_id()) {
    lock.unlock();
    work();
    return;
  }
  queue_.push_back(std::move(work));
  changed_.notify_one();
}

std::function<void()> WorkLoop::next(std::unique_lock<std::mutex>& lock, bool wait) {
  if (wait) changed_.wait(lock, [this] { return quitting_ || !queue_.empty(); });
  // An empty function ends run_queued's loop. When waiting, a quit wins over work still queued,
  // which stays there for drain().
  if (queue_.empty() || (wait && quitting_)) return {};
  auto work = std::move(queue_.front());
  queue_.pop_front();
  return work;
}

void WorkLoop::run() {
  run_queued(true);
}

void WorkLoop::quit() {
  std::lock_guard lock(mutex_);
  quitting_ = true;
  changed_.notify_all();
}

void WorkLoop::drain() {
  run_queued(false);
}

void WorkLoop::run_queued(bool wait) {
  std::unique_lock lock(mutex_);
  loop_thread_ = std::this_thread::get_id();
  while (auto work = next(lock, wait)) {
    lock.unlock();
    work();
    lock.lock();
  }
  loop_thread_ = {};
}

}  // namespace ondalume::web
