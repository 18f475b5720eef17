#pragma once
#include <string>

#include "bridge/command_table.hpp"
#include "context/app_context.hpp"

namespace ondalume {

// `--call NAME 'JSON'`: runs one command, prints its result (exit 0) or its error text as a
// JSON string (exit 1).
int run_call_mode(const CommandTable& table, AppContext& app, const std::string& name,
                  const std::string& args_text);

}  // namespace ondalume
