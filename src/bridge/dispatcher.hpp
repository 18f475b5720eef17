#pragma once
// Runs command calls: synchronous commands on the calling thread (the shell's loop),
// asynchronous ones on a task thread of their own, so slow network calls overlap freely, and
// serial ones one after another on a worker thread, so the loop never waits for them.
// Every call is answered exactly once.
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "bridge/command_table.hpp"

namespace ondalume {

using ReplyFn = std::function<void(Reply)>;

std::string unknown_command_message(const std::string& name);

class Dispatcher {
 public:
  Dispatcher(const CommandTable& table, AppContext& app);
  ~Dispatcher();

  void call(const std::string& name, const nlohmann::json& args, ReplyFn reply);
  // Blocks until every asynchronous and serial call in flight has answered and every task
  // thread has ended.
  void wait_idle();

 private:
  // Task threads are joined, never detached: one still running its thread-local clean-up
  // while the program exits races the libraries' own exit clean-up.
  struct Task {
    std::thread thread;
    bool finished = false;
  };

  struct SerialCall {
    const Command* command;
    nlohmann::json args;
    ReplyFn reply;
  };

  Reply run(const Command& command, const nlohmann::json& args);
  void queue_serial(const Command& command, const nlohmann::json& args, ReplyFn reply);
  void run_serial_calls();
  // Takes the finished tasks out of the list, to be joined once the lock is let go.
  std::list<Task> take_finished();

  const CommandTable& table_;
  AppContext& app_;
  std::mutex mutex_;
  std::condition_variable idle_;
  int in_flight_ = 0;
  std::list<Task> tasks_;
  std::deque<SerialCall> serial_calls_;
  bool closing_ = false;
  std::condition_variable serial_ready_;
  std::thread serial_worker_;  // started with the first serial call
};

}  // namespace ondalume
