#pragma once
#include "bridge/command_table.hpp"

namespace ondalume {

// The backend's command table: one row per command, arguments read in the row's order.
CommandTable build_command_table();

}  // namespace ondalume
