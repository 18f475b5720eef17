#pragma once
// `ondalume --serve` as a child process of the test, in a home of its own: a temporary folder
// serves as HOME, as every XDG folder and as the working folder, the service addresses point
// at a loopback port nobody listens on, and no display or session bus is inherited, so
// whatever a command writes, deletes or opens stays in that folder and no network is touched.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace shell_tests {

class ServedShell {
 public:
  ServedShell();
  ~ServedShell();  // stops the program (SIGTERM) and removes the folder
  ServedShell(const ServedShell&) = delete;
  ServedShell& operator=(const ServedShell&) = delete;

  const std::filesystem::path& home() const { return home_; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& secret() const { return secret_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string cookie() const { return "ondalume_" + std::to_string(port_) + "=" + secret_; }

  // False once the program has ended (for whatever reason; see `ending()`).
  bool running();
  // How the program ended (waiting for that) and the end of what it wrote to stderr.
  std::string ending();
  // A size in KiB from /proc/<pid>/status: "VmRSS" (resident memory), "VmSize" (address space).
  long status_kib(const std::string& field) const;
  int open_descriptors() const;

 private:
  std::filesystem::path home_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  int port_ = 0;
  std::string secret_;
};

}  // namespace shell_tests
