#include "bridge/dispatcher.hpp"

#include <exception>
#include <thread>

namespace ondalume {

std::string unknown_command_message(const std::string& name) {
  return "comando " + name + " nao encontrado";
}

Dispatcher::Dispatcher(const CommandTable& table, AppContext& app) : table_(table), app_(app) {}

Dispatcher::~Dispatcher() { wait_idle(); }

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
  {
    std::lock_guard lock(mutex_);
    ++in_flight_;
  }
  std::thread([this, command, args, reply = std::move(reply)] {
    reply(run(*command, args));
    std::lock_guard lock(mutex_);
    if (--in_flight_ == 0) idle_.notify_all();
  }).detach();
}

void Dispatcher::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return in_flight_ == 0; });
}

}  // namespace ondalume
