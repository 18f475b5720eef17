#include "platform/process.hpp"

#ifdef _WIN32
// The Windows layer starts children with CreateProcessW and CREATE_NO_WINDOW (0x08000000),
// so no console window flashes on screen. It is not written yet.
#error "platform/process: the Windows branch is not written yet"
#endif

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace ondalume {

namespace {

std::string system_text(int error) { return std::strerror(error); }

int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Pipe ends are close-on-exec, so a later child (a cut while a recording runs) never holds
// the recorder's pipe open.
struct Pipe {
  int read = -1;
  int write = -1;
  ~Pipe() {
    close_fd(read);
    close_fd(write);
  }
};

// posix_spawn's file actions and attributes, released on every exit.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The child starts with default signal handling whatever this program ignores or
    // blocks (SIGPIPE is ignored by the servers), as FFmpeg expects.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  void connect(int child_fd, int parent_fd) {
    posix_spawn_file_actions_adddup2(&actions, parent_fd, child_fd);
  }
  void discard(int child_fd, int flags) {
    posix_spawn_file_actions_addopen(&actions, child_fd, "/dev/null", flags, 0);
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

Status make_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(system_text(errno));
  pipe.read = fds[0];
  pipe.write = fds[1];
  return done();
}

}  // namespace

ChildProcess::ChildProcess(pid_t pid, int stdin_fd, int stderr_fd)
    : pid_(pid), stdin_fd_(stdin_fd), stderr_fd_(stderr_fd) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      stdin_fd_(other.stdin_fd_),
      stderr_fd_(other.stderr_fd_),
      reaped_(other.reaped_) {
  other.stdin_fd_ = -1;
  other.stderr_fd_ = -1;
  other.reaped_ = true;
}

ChildProcess::~ChildProcess() {
  close_fd(stdin_fd_);
  close_fd(stderr_fd_);
}

Status ChildProcess::write_input(std::string_view bytes) {
  if (stdin_fd_ < 0) return fail(system_text(EBADF));
  // A child that has exited turns the write into EPIPE; SIGPIPE is held back for this
  // thread meanwhile and any pending one is consumed, so it cannot end the program.
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  int error = 0;
  while (!bytes.empty()) {
    ssize_t written = ::write(stdin_fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (error == EPIPE) {
    const timespec no_wait{0, 0};
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (error != 0) return fail(system_text(error));
  return done();
}

void ChildProcess::close_input() { close_fd(stdin_fd_); }

Result<int> ChildProcess::wait() {
  if (reaped_) return fail(system_text(ECHILD));
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return fail(system_text(errno));
  }
  reaped_ = true;
  return exit_status_of(status);
}

Result<std::optional<int>> ChildProcess::try_wait() {
  if (reaped_) return fail(system_text(ECHILD));
  int status = 0;
  pid_t ended = ::waitpid(pid_, &status, WNOHANG);
  if (ended < 0) return fail(system_text(errno));
  if (ended == 0) return std::optional<int>();
  reaped_ = true;
  return std::optional<int>(exit_status_of(status));
}

std::string ChildProcess::read_captured_error() {
  std::string text;
  if (stderr_fd_ < 0) return text;
  char buffer[4096];
  for (;;) {
    ssize_t count = ::read(stderr_fd_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(buffer, static_cast<size_t>(count));
  }
  close_fd(stderr_fd_);
  return text;
}

Result<ChildProcess> start_child(const ChildSpec& spec) {
  SpawnSetup setup;
  Pipe input, error;
  if (spec.input == ChildInput::Pipe) {
    if (auto made = make_pipe(input); !made) return fail(made.error());
    setup.connect(STDIN_FILENO, input.read);
  } else if (spec.input == ChildInput::Empty) {
    setup.discard(STDIN_FILENO, O_RDONLY);
  }
  if (spec.output == ChildOutput::Discard) setup.discard(STDOUT_FILENO, O_WRONLY);
  if (spec.error == ChildOutput::Capture) {
    if (auto made = make_pipe(error); !made) return fail(made.error());
    setup.connect(STDERR_FILENO, error.write);
  } else if (spec.error == ChildOutput::Discard) {
    setup.discard(STDERR_FILENO, O_WRONLY);
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(spec.program.c_str()));
  for (const auto& arg : spec.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // glibc reports a program that cannot be executed (missing, not executable) through the
  // return value, with exec's own error.
  pid_t pid = 0;
  bool search_path = spec.program.find('/') == std::string::npos;
  int rc = search_path ? posix_spawnp(&pid, spec.program.c_str(), &setup.actions,
                                      &setup.attributes, argv.data(), environ)
                       : posix_spawn(&pid, spec.program.c_str(), &setup.actions,
                                     &setup.attributes, argv.data(), environ);
  if (rc != 0) return fail(system_text(rc));
  int stdin_fd = std::exchange(input.write, -1);
  int stderr_fd = std::exchange(error.read, -1);
  return ChildProcess(pid, stdin_fd, stderr_fd);
}

Result<ChildOutcome> run_to_completion(const ChildSpec& spec) {
  auto started = start_child(spec);
  if (!started) return fail(started.error());
  ChildProcess& child = started.value();
  ChildOutcome outcome;
  outcome.error_output = child.read_captured_error();
  auto status = child.wait();
  if (!status) return fail(status.error());
  outcome.exit_status = status.value();
  return outcome;
}

Status launch_detached(const ChildSpec& spec) {
  auto started = start_child(spec);
  if (!started) return fail(started.error());
  pid_t pid = started.value().pid();
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return done();
}

std::optional<std::filesystem::path> executable_dir() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

}  // namespace ondalume
