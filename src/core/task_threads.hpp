#pragma once
// The one owner of the backend's task threads. Each task runs on a thread of its own; threads
// whose task has ended are joined as new ones start, and the owner joins every thread left
// before it goes. Nothing is detached: a thread still running its thread-local clean-up while
// the program exits races the libraries' own exit clean-up, so none may outlive its owner.
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace ondalume {

class TaskThreads {
 public:
  TaskThreads() = default;
  ~TaskThreads();  // waits for every task still running
  TaskThreads(const TaskThreads&) = delete;
  TaskThreads& operator=(const TaskThreads&) = delete;

  // Runs `task` (which must not throw) on a new thread, after joining the finished ones.
  void start(std::function<void()> task);
  // Waits until every task, including those started meanwhile, has ended and its thread is
  // joined.
  void join_all();

 private:
  struct Task {
    std::thread thread;
    bool finished = false;
  };

  // Takes the ended tasks out of the list, to be joined once the lock is let go.
  std::list<Task> take_finished();

  std::mutex mutex_;
  std::list<Task> tasks_;
};

}  // namespace ondalume
