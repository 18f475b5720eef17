// Prints ui/src/shell/commandArgs.ts, the page's types of the backend commands' arguments, from
// the command table itself, so the page's calls are held to what each row declares. The test
// run prints it again and fails when the file in the tree differs (tests/commands).
// Usage: command_types > ui/src/shell/commandArgs.ts
#include <iostream>
#include <string>

#include "app/commands.hpp"

using namespace ondalume;

namespace {

std::string type_of(const ArgSpec& spec) {
  const std::string type = spec.type == ArgType::Text ? "string" : "number";
  return spec.required ? type : type + " | null";
}

std::string args_of(const Command& command) {
  if (command.args.empty()) return "Record<string, never>";
  std::string text = "{ ";
  for (const ArgSpec& spec : command.args) {
    if (&spec != &command.args.front()) text += "; ";
    text += spec.name + (spec.required ? ": " : "?: ") + type_of(spec);
  }
  return text + " }";
}

}  // namespace

int main() {
  std::cout << "// The arguments of each backend command, as the backend's command table declares "
               "them.\n"
               "// Printed by tools/command_types.cpp: `build/command_types > "
               "ui/src/shell/commandArgs.ts`.\n"
               "// Do not edit: the test run fails when this file and the table differ.\n\n"
               "export interface CommandArgsTable {\n";
  const CommandTable table = build_command_table();
  for (const Command& command : table.commands())
    std::cout << "  " << command.name << ": " << args_of(command) << ";\n";
  std::cout << "}\n";
  return 0;
}
