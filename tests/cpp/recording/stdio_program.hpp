#pragma once
// `ondalume --stdio` running while a test talks to it line by line, as a script would.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace recording_testing {

class StdioProgram {
 public:
  // `env` entries are added to (or replace in) the test's own environment.
  explicit StdioProgram(std::initializer_list<std::pair<const std::string, std::string>> env = {});
  ~StdioProgram();
  StdioProgram(const StdioProgram&) = delete;
  StdioProgram& operator=(const StdioProgram&) = delete;

  pid_t pid() const { return pid_; }
  // The program's child processes (a recording's FFmpeg).
  std::vector<pid_t> children() const;
  void send(const nlohmann::json& line);
  // The next line the program prints, or null when none comes within `limit`.
  nlohmann::json next_line(std::chrono::milliseconds limit);
  // The answer to call `id`, or the event named `event` (the first line that is either,
  // skipping others); null when none comes within `limit`.
  nlohmann::json answer(int id, std::chrono::milliseconds limit);
  nlohmann::json event(const std::string& event, std::chrono::milliseconds limit);
  // Sends the call and waits up to `limit` for its answer.
  nlohmann::json call(int id, const std::string& cmd, const nlohmann::json& args,
                      std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Closes the program's input (it finishes a running recording and exits); its exit code.
  int finish();
  void kill_and_reap();

 private:
  nlohmann::json line_where(const std::function<bool(const nlohmann::json&)>& wanted,
                            std::chrono::milliseconds limit);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool reaped_ = false;
  std::string pending_;
  std::vector<nlohmann::json> skipped_;  // lines read while looking for another
};

}  // namespace recording_testing
