#include "core/task_threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Reaps until no more than `count` threads are held; gives up after a generous while, so a
// thread that is never joined fails the test instead of hanging it.
bool reaped_down_to(ondalume::TaskThreads& threads, std::size_t count) {
  const auto until = std::chrono::steady_clock::now() + 20s;
  for (;;) {
    threads.reap();
    if (threads.held() <= count) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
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

TEST(TaskThreads, EndedTasksAreJoinedWhileOthersRunAndNewStartsJoinThemToo) {
  ondalume::TaskThreads threads;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  threads.start([released] { released.wait(); });
  std::promise<void> quick_ran;
  threads.start([&quick_ran] { quick_ran.set_value(); });
  quick_ran.get_future().wait();
  ASSERT_TRUE(reaped_down_to(threads, 1)) << "an ended task's thread was never joined";
  EXPECT_EQ(threads.held(), 1u);  // the one still running is kept

  // start() joins ended threads as well: a run of short tasks never piles up threads.
  for (int i = 0; i < 50; ++i) {
    std::promise<void> ran;
    threads.start([&ran] { ran.set_value(); });
    ran.get_future().wait();
  }
  EXPECT_LT(threads.held(), 50u);

  release.set_value();
  threads.join_all();
  EXPECT_EQ(threads.held(), 0u);
}
