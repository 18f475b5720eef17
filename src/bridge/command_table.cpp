#include "bridge/command_table.hpp"

namespace ondalume {

CommandTable::CommandTable(std::vector<Command> commands) : commands_(std::move(commands)) {}

const Command* CommandTable::find(const std::string& name) const {
  for (const auto& command : commands_)
    if (command.name == name) return &command;
  return nullptr;
}

}  // namespace ondalume
