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

enum class CommandMode { Sync, Async };

struct Command {
  std::string name;
  CommandMode mode;
  std::function<Reply(AppContext&, const Args&)> handler;
};

class CommandTable {
 public:
  explicit CommandTable(std::vector<Command> commands);
  // Exact, case-sensitive match; nullptr when no command has that name.
  const Command* find(const std::string& name) const;

 private:
  std::vector<Command> commands_;
};

}  // namespace ondalume
