#pragma once
// Runs the built program (or any executable) with arguments and optional standard input,
// and collects its exit code and output. For tests only.
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// `env` entries are added to (or replace in) the test's own environment.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input = "",
                       const std::map<std::string, std::string>& env = {});

inline ProgramRun run_ondalume(const std::vector<std::string>& args, const std::string& input = "",
                               const std::map<std::string, std::string>& env = {}) {
  return run_program(ONDALUME_BINARY, args, input, env);
}

}  // namespace testing_support
