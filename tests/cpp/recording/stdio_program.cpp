// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

#include "recording/stdio_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace recording_testing {

StdioProgram::StdioProgram(std::initializer_list<std::pair<const std::string, std::string>> given) {
  const std::map<std::string, std::string> env(given);
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!env.contains(entry.substr(0, entry.find('=')))) entries.push_back(entry);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  char program[] = ONDALUME_BINARY, mode[] = "--stdio";
  char* argv[] = {program, mode, nullptr};
  int rc = posix_spawn(&pid_, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  input_ = in[1];
  output_ = out[0];
  if (rc != 0) throw std::runtime_error("cannot start the program");
}

StdioProgram::~StdioProgram() {
  if (input_ >= 0) ::close(input_);
  ::close(output_);
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::vector<pid_t> StdioProgram::children() const {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &ppid) == 1 && ppid == pid_)
      found.push_back(std::stoi(name));
  }
  return found;
}

void StdioProgram::send(const nlohmann::json& line) {
  std::string text = line.dump() + "\n";
  if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("cannot write to the program");
}

nlohmann::json StdioProgram::next_line(std::chrono::milliseconds limit) {
  if (!skipped_.empty()) {
    auto line = skipped_.front();
    skipped_.erase(skipped_.begin());
    return line;
  }
  const auto until = std::chrono::steady_clock::now() + limit;
  size_t end;
  while ((end = pending_.find('\n')) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd ready{output_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return {};
    char buffer[4096];
    ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) return {};
    pending_.append(buffer, static_cast<size_t>(got));
  }
  auto line = nlohmann::json::parse(pending_.substr(0, end));
  pending_.erase(0, end + 1);
  return line;
}

nlohmann::json StdioProgram::line_where(const std::function<bool(const nlohmann::json&)>& wanted,
                                        std::chrono::milliseconds limit) {
  if (auto kept = std::find_if(skipped_.begin(), skipped_.end(), wanted); kept != skipped_.end()) {
    auto line = *kept;
    skipped_.erase(kept);
    return line;
  }
  std::vector<nlohmann::json> seen = std::move(skipped_);
  skipped_.clear();
  const auto until = std::chrono::steady_clock::now() + limit;
  nlohmann::json found;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    auto line = next_line(left);
    if (line.is_null()) break;
    if (wanted(line)) {
      found = line;
      break;
    }
    seen.push_back(line);
  }
  skipped_ = std::move(seen);
  return found;
}

nlohmann::json StdioProgram::answer(int id, std::chrono::milliseconds limit) {
  return line_where([id](const nlohmann::json& l) { return l.contains("id") && l["id"] == id; },
                    limit);
}

nlohmann::json StdioProgram::event(const std::string& event, std::chrono::milliseconds limit) {
  return line_where(
      [&event](const nlohmann::json& l) { return l.contains("event") && l["event"] == event; },
      limit);
}

nlohmann::json StdioProgram::call(int id, const std::string& cmd, const nlohmann::json& args,
                                  std::chrono::milliseconds limit) {
  send({{"id", id}, {"cmd", cmd}, {"args", args}});
  return answer(id, limit);
}

int StdioProgram::finish() {
  ::close(input_);
  input_ = -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  reaped_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StdioProgram::kill_and_reap() {
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  reaped_ = true;
}

}  // namespace recording_testing
