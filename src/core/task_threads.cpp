#include "core/task_threads.hpp"

namespace ondalume {

TaskThreads::~TaskThreads() {
  join_all();
}

void TaskThreads::start(std::function<void()> task) {
  std::list<Task> finished;
  {
    std::lock_guard lock(mutex_);
    finished = take_finished();
    Task& entry = tasks_.emplace_back();
    // The thread marks itself finished under this lock, so not before it is stored. List
    // nodes keep their place when moved between lists, so `entry` stays valid until joined.
    entry.thread = std::thread([this, &entry, task = std::move(task)] {
      task();
      std::lock_guard lock(mutex_);
      entry.finished = true;
    });
  }
  for (Task& done : finished) done.thread.join();
}

void TaskThreads::join_all() {
  for (;;) {
    std::list<Task> all;
    {
      std::lock_guard lock(mutex_);
      all.swap(tasks_);
    }
    if (all.empty()) return;
    for (Task& task : all) task.thread.join();
  }
}

std::list<TaskThreads::Task> TaskThreads::take_finished() {
  std::list<Task> finished;
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    auto next = std::next(it);
    if (it->finished) finished.splice(finished.end(), tasks_, it);
    it = next;
  }
  return finished;
}

}  // namespace ondalume
