// Needs POSIX: posix_spawn, waitpid and /proc
#include "served_shell.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace shell_tests {

namespace fs = std::filesystem;

namespace {

// Nothing listens on port 1 of the loopback address: every service call is refused at once.
constexpr const char* kNowhere = "http://127.0.0.1:1";

// Starts from the test's own environment and overrides it through a map, so each name occurs once
// in the result. The folders must exist before the child starts, which is why they are created
// here.
std::vector<std::string> child_environment(const fs::path& home) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    // Cut at the first '=', so a value that holds further '=' signs stays whole.
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const char* gone : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
    merged.erase(gone);
  merged["HOME"] = home;
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                           "XDG_RUNTIME_DIR"}) {
    fs::path folder = home / name;
    fs::create_directories(folder);
    // Owner-only access is what the XDG specification demands of XDG_RUNTIME_DIR; the other
    // folders simply get the same.
    fs::permissions(folder, fs::perms::owner_all);
    merged[name] = folder;
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : merged) out.push_back(name + "=" + value);
  return out;
}

// The first line the program prints, within `timeout`; "" when none came.
std::string first_line(int fd, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string line;
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    // The time left is worked out anew for each read, so a line that arrives in pieces still has
    // to be complete within the one timeout.
    if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return {};
    char buffer[512];
    ssize_t n = read(fd, buffer, sizeof buffer);
    // End of file before a newline counts as no line, even when some text came.
    if (n <= 0) return {};
    line.append(buffer, static_cast<std::size_t>(n));
  }
  return line.substr(0, line.find('\n'));
}

}  // namespace

ServedShell::ServedShell() {
  std::string pattern = (fs::temp_directory_path() / "ondalume-served-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  home_ = pattern;
  const fs::path endpoints = home_ / "endpoints.json";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the child reads it.
  std::ofstream(endpoints) << nlohmann::json{{"api", kNowhere},
                                             {"site", kNowhere},
                                             {"musicbrainz", kNowhere},
                                             {"coverart", kNowhere},
                                             {"update", std::string(kNowhere) + "/latest.json"},
                                             {"tiles", std::string(kNowhere) + "/{z}/{x}/{y}.png"}};

  std::vector<std::string> env_text = child_environment(home_);
  std::vector<char*> envp;
  // These pointers lead into the strings of `env_text`, which must not change or go away before
  // the spawn. `argv` leans on `argv_text` in the same way, and both arrays end with a null
  // pointer.
  for (auto& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_text{ONDALUME_BINARY, "--serve", "--endpoints", endpoints.string()};
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int out_pipe[2];
  if (pipe(out_pipe) != 0) throw std::runtime_error("pipe");
  const std::string err_file = (home_ / "stderr.log").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The actions run in the child in the order they are added: the pipe has to become descriptor 1
  // before both of its original ends are closed.
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, out_pipe[1]);
  posix_spawn_file_actions_addchdir_np(&actions, home_.c_str());
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child now holds the only writing end, so if it exits without printing, `first_line` sees
  // the end at once instead of waiting 30 seconds.
  close(out_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    throw std::runtime_error(std::string("spawn ondalume: ") + std::strerror(spawned));
  }
  // "http://127.0.0.1:PORT/?k=SECRET"
  const std::string address = first_line(out_pipe[0], std::chrono::seconds(30));
  close(out_pipe[0]);  // the program prints nothing else on standard output
  const std::string prefix = "http://127.0.0.1:";
  const auto key = address.find("/?k=");
  if (address.rfind(prefix, 0) != 0 || key == std::string::npos) {
    std::string why = "ondalume --serve printed no address (\"" + address + "\")";
    // The destructor does not run when a constructor throws, so the child is killed and reaped and
    // the folder removed here. `ending()` comes before the removal because it reads stderr.log
    // from that folder.
    if (running()) kill(pid_, SIGKILL);
    why += ": " + ending();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
    throw std::runtime_error(why);
  }
  port_ = std::stoi(address.substr(prefix.size(), key - prefix.size()));
  secret_ = address.substr(key + 4);
}

ServedShell::~ServedShell() {
  if (running()) {
    kill(pid_, SIGTERM);
    // Up to 200 waits of 50 ms, about ten seconds for an orderly end, before SIGKILL.
    for (int waited = 0; running() && waited < 200; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
    }
  }
  std::error_code ignored;
  fs::remove_all(home_, ignored);
}

bool ServedShell::running() {
  // A child can be reaped only once; `ended_` remembers that and keeps `status_` for `ending()`.
  if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

std::string ServedShell::ending() {
  // Blocks until the program ends, so a caller that finds it alive has to stop it first.
  if (!ended_ && waitpid(pid_, &status_, 0) == pid_) ended_ = true;
  std::ostringstream out;
  if (WIFSIGNALED(status_))
    out << "ended by signal " << WTERMSIG(status_) << " (" << strsignal(WTERMSIG(status_)) << ")";
  else
    out << "exited with " << WEXITSTATUS(status_);
  std::ifstream err(home_ / "stderr.log");
  std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  // Only the last 4000 bytes, where the reason for an end is most likely to be.
  if (text.size() > 4000) text = text.substr(text.size() - 4000);
  out << "; its stderr ends with:\n" << text;
  return out.str();
}

long ServedShell::status_kib(const std::string& field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  // The colon makes the name match in full. `stol` skips the padding and stops before the unit; -1
  // means that the field, or the process, was not there.
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// The entries of the child's fd folder in /proc are its open descriptors. The iterator throws when
// the process has gone.
int ServedShell::open_descriptors() const {
  int count = 0;
  for ([[maybe_unused]] const auto& entry :
       fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd"))
    ++count;
  return count;
}

}  // namespace shell_tests
