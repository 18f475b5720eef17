#include "bridge/command_table.hpp"

#include <iterator>

namespace ondalume {

CommandTable::CommandTable(std::vector<Command> commands) : commands_(std::move(commands)) {}

CommandTable CommandTable::with(std::vector<Command> more) const {
  std::vector<Command> commands = commands_;
  commands.insert(commands.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
  return CommandTable(std::move(commands));
}

const Command* CommandTable::find(const std::string& name) const {
  for (const auto& command : commands_)
    if (command.name == name) return &command;
  return nullptr;
}

}  // namespace ondalume
