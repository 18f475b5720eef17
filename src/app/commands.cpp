#include "app/commands.hpp"

#include "app/app_context.hpp"

namespace ondalume {

CommandTable build_command_table() {
  return CommandTable({});
}

}  // namespace ondalume
