#pragma once
#include <istream>
#include <ostream>

#include "bridge/command_table.hpp"
#include "context/app_context.hpp"

namespace ondalume {

// `--stdio`: one JSON call per input line, one answer line per call, events as lines of
// their own. At end of input it waits for pending calls and returns the exit code.
int run_stdio_mode(const CommandTable& table, AppContext& app, std::istream& in, std::ostream& out);

}  // namespace ondalume
