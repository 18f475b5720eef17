#include "bridge/dispatcher.hpp"

#include <exception>
#include <thread>

namespace ondalume {

std::string unknown_command_message(const std::string& name) {
  return "comando " + name + " nao encontrado";
}

Dispatcher::Dispatcher(const CommandTable& table, AppContext& app) : table_(table), app_(app) {}

Dispatcher::~Dispatcher() {
  wait_idle();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  serial_ready_.notify_all();
  if (serial_worker_.joinable()) serial_worker_.join();
}

Reply Dispatcher::run(const Command& command, const nlohmann::json& args) {
  try {
    Args reader(command.name, args);
    return command.handler(app_, reader);
  } catch (const ArgumentError& e) {
    return Reply::failure(e.what());
  } catch (const std::exception& e) {
    return Reply::failure("erro interno no comando " + command.name + ": " + e.what());
  }
}

void Dispatcher::call(const std::string& name, const nlohmann::json& args, ReplyFn reply) {
  const Command* command = table_.find(name);
  if (!command) {
    reply(Reply::failure(unknown_command_message(name)));
    return;
  }
  if (command->mode == CommandMode::Sync) {
    reply(run(*command, args));
    return;
  }
  if (command->mode == CommandMode::Serial) {
    queue_serial(*command, args, std::move(reply));
    return;
  }
  std::list<Task> finished;
  {
    std::lock_guard lock(mutex_);
    finished = take_finished();
    ++in_flight_;
    Task& task = tasks_.emplace_back();
    // The task marks itself finished under this lock, so not before its thread is stored.
    task.thread = std::thread([this, &task, command, args, reply = std::move(reply)] {
      reply(run(*command, args));
      std::lock_guard lock(mutex_);
      task.finished = true;
      if (--in_flight_ == 0) idle_.notify_all();
    });
  }
  for (Task& done : finished) done.thread.join();
}

void Dispatcher::queue_serial(const Command& command, const nlohmann::json& args, ReplyFn reply) {
  {
    std::lock_guard lock(mutex_);
    ++in_flight_;
    serial_calls_.push_back({&command, args, std::move(reply)});
    if (!serial_worker_.joinable()) serial_worker_ = std::thread([this] { run_serial_calls(); });
  }
  serial_ready_.notify_one();
}

void Dispatcher::run_serial_calls() {
  std::unique_lock lock(mutex_);
  for (;;) {
    serial_ready_.wait(lock, [this] { return closing_ || !serial_calls_.empty(); });
    if (serial_calls_.empty()) return;  // closing, with nothing left to answer
    SerialCall call = std::move(serial_calls_.front());
    serial_calls_.pop_front();
    lock.unlock();
    call.reply(run(*call.command, call.args));
    lock.lock();
    if (--in_flight_ == 0) idle_.notify_all();
  }
}

std::list<Dispatcher::Task> Dispatcher::take_finished() {
  std::list<Task> finished;
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    auto next = std::next(it);
    if (it->finished) finished.splice(finished.end(), tasks_, it);
    it = next;
  }
  return finished;
}

void Dispatcher::wait_idle() {
  std::list<Task> finished;
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return in_flight_ == 0; });
    finished = take_finished();
  }
  for (Task& done : finished) done.thread.join();
}

}  // namespace ondalume
