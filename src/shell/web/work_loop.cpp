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
  if (queue_.empty() || (wait && quitting_)) return {};
  auto work = std::move(queue_.front());
  queue_.pop_front();
  return work;
}

void WorkLoop::run() {
  std::unique_lock lock(mutex_);
  loop_thread_ = std::this_thread::get_id();
  while (auto work = next(lock, true)) {
    lock.unlock();
    work();
    lock.lock();
  }
  loop_thread_ = {};
}

void WorkLoop::quit() {
  std::lock_guard lock(mutex_);
  quitting_ = true;
  changed_.notify_all();
}

void WorkLoop::drain() {
  std::unique_lock lock(mutex_);
  loop_thread_ = std::this_thread::get_id();
  while (auto work = next(lock, false)) {
    lock.unlock();
    work();
    lock.lock();
  }
  loop_thread_ = {};
}

}  // namespace ondalume::web
