#pragma once
// Runs command calls: synchronous commands on the calling thread (the shell's loop),
// asynchronous ones on a task thread of their own (core/task_threads.hpp), so slow network calls
// overlap freely, and serial ones one after another on a worker thread, so the loop never waits for
// them. Every call is answered exactly once.
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/command_table.hpp"
#include "core/task_threads.hpp"

namespace ondalume {

using ReplyFn = std::function<void(Reply)>;

std::string unknown_command_message(const std::string& name);

class Dispatcher {
 public:
  Dispatcher(const CommandTable& table, AppContext& app);
  ~Dispatcher();  // waits as wait_idle does

  void call(const std::string& name, const nlohmann::json& args, ReplyFn reply);
  // Blocks until every asynchronous and serial call in flight has answered and every task
  // thread has ended.
  void wait_idle();

 private:
  struct SerialCall {
    const Command* command;
    nlohmann::json args;
    ReplyFn reply;
  };

  Reply run(const Command& command, const nlohmann::json& args);
  void queue_serial(const Command& command, const nlohmann::json& args, ReplyFn reply);
  // The serial worker: a task that answers the queued calls in order and ends once the queue
  // is empty; the next serial call starts another.
  void run_serial_calls();

  const CommandTable& table_;
  AppContext& app_;
  std::mutex mutex_;
  std::deque<SerialCall> serial_calls_;
  bool serial_worker_running_ = false;
  TaskThreads threads_;  // last: its threads use the members above until joined
};

}  // namespace ondalume
