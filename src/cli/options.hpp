#pragma once
// The program's command line.
#include <optional>
#include <string>

#include "core/result.hpp"

namespace ondalume {

enum class RunMode { Desktop, Serve, Call, Stdio };

struct Options {
  RunMode mode = RunMode::Desktop;
  std::optional<int> port;       // --serve --port N
  std::string call_name;         // --call NAME
  std::string call_args = "{}";  // --call NAME 'JSON'
  std::optional<std::string> endpoints_file;
};

Result<Options> parse_options(int argc, char** argv);

}  // namespace ondalume
