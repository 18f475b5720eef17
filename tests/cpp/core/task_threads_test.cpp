// Needs POSIX: reads the address space from /proc and the stack size from pthreads
#include "core/task_threads.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The process's address space in KiB: each thread not joined yet keeps its stack mapped.
long address_space_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

long stack_kib() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  std::size_t size = 0;
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  return static_cast<long>(size / 1024);
}

}  // namespace

TEST(TaskThreads, ATaskStillRunningWhenTheOwnerGoesIsWaitedFor) {
  std::atomic<bool> ended{false};
  std::promise<void> started;
  {
    ondalume::TaskThreads threads;
    threads.start([&] {
      started.set_value();
      std::this_thread::sleep_for(100ms);
      ended = true;
    });
    started.get_future().wait();
  }
  EXPECT_TRUE(ended);
}

// start() joins the threads whose task has ended, while a task that still runs is kept: a long
// run of short tasks beside a long one never piles up threads (and their stacks).
TEST(TaskThreads, EndedTasksAreJoinedAsNewOnesStartWhileOthersRun) {
  ondalume::TaskThreads threads;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> long_ended{false};
  threads.start([released, &long_ended] {
    released.wait();
    long_ended = true;
  });
  constexpr int kTasks = 100;
  const long before = address_space_kib();
  for (int i = 0; i < kTasks; ++i) {
    std::promise<void> ran;
    threads.start([&ran] { ran.set_value(); });
    ran.get_future().wait();
  }
  const long grown = address_space_kib() - before;
  EXPECT_LT(grown, kTasks / 4 * stack_kib()) << "ended tasks' threads were not joined";
  EXPECT_FALSE(long_ended);

  release.set_value();
  threads.join_all();
  EXPECT_TRUE(long_ended);
}
