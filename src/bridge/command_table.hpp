#pragma once
// The backend's commands as data: name, how it runs, the arguments it takes (bridge/args.hpp)
// and its body. The page's typed command map (ui/src/shell/commandArgs.ts) is printed from
// the table by tools/command_types.cpp.
#include <functional>
#include <string>
#include <vector>

#include "bridge/args.hpp"
#include "bridge/reply.hpp"

namespace ondalume {

struct AppContext;

// Sync runs on the calling thread (the shell's loop) and must be instant. Async runs on a task
// thread of its own. Serial runs on the one serial worker, in the order of the calls: the
// recorder's and the recordings folder's commands, which may take seconds (a stop waits for
// FFmpeg, a cut copies the file) and must not overtake one another.
enum class CommandMode { Sync, Async, Serial };

struct Command {
  std::string name;
  CommandMode mode;
  std::vector<ArgSpec> args;  // checked, in this order, before `handler` runs
  std::function<Reply(AppContext&, const Args&)> handler;
};

class CommandTable {
 public:
  explicit CommandTable(std::vector<Command> commands);
  // This table and `more`: a shell adds the commands of its own services (the updater).
  CommandTable with(std::vector<Command> more) const;
  // Exact, case-sensitive match; nullptr when no command has that name.
  const Command* find(const std::string& name) const;
  const std::vector<Command>& commands() const { return commands_; }

 private:
  std::vector<Command> commands_;
};

}  // namespace ondalume
