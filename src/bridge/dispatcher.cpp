#include "bridge/dispatcher.hpp"

#include <exception>

namespace ondalume {

std::string unknown_command_message(const std::string& name) {
  return "comando " + name + " nao encontrado";
}

Dispatcher::Dispatcher(const CommandTable& table, AppContext& app) : table_(table), app_(app) {}

Dispatcher::~Dispatcher() {
  wait_idle();
}

Reply Dispatcher::run(const Command& command, const nlohmann::json& args) {
  try {
    Args reader(command.name, command.args, args);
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
  threads_.start([this, command, args, reply = std::move(reply)] { reply(run(*command, args)); });
}

void Dispatcher::queue_serial(const Command& command, const nlohmann::json& args, ReplyFn reply) {
  {
    std::lock_guard lock(mutex_);
    serial_calls_.push_back({&command, args, std::move(reply)});
    if (serial_worker_running_) return;
    serial_worker_running_ = true;
  }
  // Outside the lock: starting a thread joins ended ones first.
  threads_.start([this] { run_serial_calls(); });
}

void Dispatcher::run_serial_calls() {
  std::unique_lock lock(mutex_);
  while (!serial_calls_.empty()) {
    SerialCall call = std::move(serial_calls_.front());
    serial_calls_.pop_front();
    lock.unlock();
    call.reply(run(*call.command, call.args));
    lock.lock();
  }
  serial_worker_running_ = false;
}

// Every call in flight runs on a task thread, so joining them all waits for every answer.
void Dispatcher::wait_idle() {
  threads_.join_all();
}

}  // namespace ondalume
