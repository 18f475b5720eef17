#pragma once
// The backend's commands as data: name, how it runs, and the handler that reads its
// arguments (in table order) and runs its body.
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
  std::function<Reply(AppContext&, const Args&)> handler;
};

class CommandTable {
 public:
  explicit CommandTable(std::vector<Command> commands);
  // This table and `more`: a shell adds the commands of its own services (the updater).
  CommandTable with(std::vector<Command> more) const;
  // Exact, case-sensitive match; nullptr when no command has that name.
  const Command* find(const std::string& name) const;

 private:
  std::vector<Command> commands_;
};

}  // namespace ondalume
