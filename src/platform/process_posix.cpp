// The POSIX side of child processes: posix_spawn, fork and exec for a child tied to the
// program, a double fork for one let go, pipes for its streams, signals for the verbs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/process.hpp"

extern char** environ;

namespace ondalume {

namespace {

std::string system_text(int error) {
  return std::strerror(error);
}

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

struct StartedChild {
  pid_t pid;
  int lifeline = -1;  // the program's end, for a child tied to the program
};

// Where the child's standard streams go: a descriptor to copy, /dev/null, or unchanged.
struct StreamPlan {
  int source = -1;
  int null_flags = -1;
};

Result<StartedChild> spawn_child(char* const argv[], bool search_path,
                                 const StreamPlan streams[3]) {
  SpawnSetup setup;
  for (int target = 0; target < 3; ++target) {
    if (streams[target].source >= 0) setup.connect(target, streams[target].source);
    if (streams[target].null_flags >= 0) setup.discard(target, streams[target].null_flags);
  }
  // glibc reports a program that cannot be executed (missing, not executable) through the
  // return value, with exec's own error.
  pid_t pid = 0;
  int rc = search_path
               ? posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv, environ)
               : posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv, environ);
  if (rc != 0) return fail(system_text(rc));
  return StartedChild{pid};
}

// Between fork and exec only async-signal-safe calls are made.
void place_stream(const StreamPlan& plan, int target) {
  int fd = plan.source;
  if (plan.null_flags >= 0) fd = ::open("/dev/null", plan.null_flags);
  if (fd < 0) return;
  if (fd == target) {
    ::fcntl(fd, F_SETFD, 0);  // keep it across exec
    return;
  }
  ::dup2(fd, target);
  if (plan.null_flags >= 0) ::close(fd);
}

// A child tied to the program gets a watcher: a small process forked from the child before
// exec, so it becomes the child's own child. It holds only the read end of the lifeline, a
// pipe whose write end only the program holds. End of file there means the program has let
// go of the child (ended, crashed, killed, or replaced itself by exec): if the child still
// runs (it is still the watcher's parent), it gets exactly one SIGINT, FFmpeg's request to
// finish its file. The parent-death signal would not do: it follows the thread that started
// the child, and as a program's threads exit one by one it is sent again at each hand-over,
// while a second SIGINT makes FFmpeg drop what it has not written yet. Only a FFmpeg stuck in
// a network read (a stream that stalls) still runs 5 s later; SIGTERM, a second signal, gets
// it out of there.
[[noreturn]] void watch_lifeline(int lifeline, pid_t child) {
  ::dup2(lifeline, STDIN_FILENO);
  ::close_range(STDIN_FILENO + 1, ~0U, 0);
  (void)!::chdir("/");  // holds no folder busy
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
  if (::getppid() != child) ::_exit(0);
  ::kill(child, SIGINT);
  const timespec tenth{0, 100'000'000};
  for (int i = 0; i < 50 && ::getppid() == child; ++i) ::nanosleep(&tenth, nullptr);
  if (::getppid() == child) ::kill(child, SIGTERM);
  ::_exit(0);
}

void reset_signal_handling() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number)
    ::sigaction(signal_number, &default_action, nullptr);
}

// Tells the program why this new process could not become the child (errno of the failed
// fork or exec) and ends it.
[[noreturn]] void report_failure(int report_fd) {
  int error = errno;
  (void)!::write(report_fd, &error, sizeof error);
  ::_exit(127);
}

[[noreturn]] void exec_child(char* const argv[], bool search_path, const StreamPlan streams[3],
                             int report_fd) {
  for (int target = 0; target < 3; ++target) place_stream(streams[target], target);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (search_path)
    ::execvp(argv[0], argv);
  else
    ::execv(argv[0], argv);
  report_failure(report_fd);
}

[[noreturn]] void become_child(char* const argv[], bool search_path, const StreamPlan streams[3],
                               int lifeline, int report_fd) {
  reset_signal_handling();
  const pid_t self = ::getpid();
  pid_t watcher = ::_Fork();
  if (watcher == 0) watch_lifeline(lifeline, self);
  if (watcher < 0) report_failure(report_fd);
  exec_child(argv, search_path, streams, report_fd);
}

// The middle process of a double fork: it starts the child and ends at once, so the child is
// adopted by the system's reaper and nobody here has to wait for it.
[[noreturn]] void become_middle(char* const argv[], bool search_path, const StreamPlan streams[3],
                                int report_fd) {
  reset_signal_handling();
  pid_t child = ::_Fork();
  if (child < 0) report_failure(report_fd);
  if (child > 0) ::_exit(0);
  exec_child(argv, search_path, streams, report_fd);
}

// Forks with every signal blocked, so no handler of this program ever runs in the new process
// before its own handling is reset; `become` never returns there.
template <typename Become>
pid_t fork_blocked(Become become) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pid_t pid = ::fork();
  if (pid == 0) become();
  int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = fork_error;
  return pid;
}

// What a failed exec wrote to the report pipe; 0 when the pipe closed without a word, as it
// does by itself when exec succeeds.
int read_exec_error(Pipe& report) {
  close_fd(report.write);
  int exec_error = 0;
  ssize_t got;
  while ((got = ::read(report.read, &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  return got > 0 ? exec_error : 0;
}

void reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// fork and exec; a failed exec reports its error through a pipe that closes by itself when
// exec succeeds.
Result<StartedChild> fork_tied_child(char* const argv[], bool search_path,
                                     const StreamPlan streams[3]) {
  Pipe report, lifeline;
  if (auto made = make_pipe(report); !made) return fail(made.error());
  if (auto made = make_pipe(lifeline); !made) return fail(made.error());
  pid_t pid =
      fork_blocked([&] { become_child(argv, search_path, streams, lifeline.read, report.write); });
  if (pid < 0) return fail(system_text(errno));
  const int exec_error = read_exec_error(report);
  if (exec_error == 0) return StartedChild{pid, std::exchange(lifeline.write, -1)};
  reap(pid);
  return fail(system_text(exec_error));
}

// The child's standard streams as its ChildSpec describes them, and the pipes that carry them.
struct StreamSetup {
  Pipe input, error;
  StreamPlan streams[3];
};

Status plan_streams(const ChildSpec& spec, StreamSetup& setup) {
  StreamPlan* streams = setup.streams;
  if (spec.input == ChildInput::Pipe) {
    if (auto made = make_pipe(setup.input); !made) return fail(made.error());
    streams[STDIN_FILENO].source = setup.input.read;
  } else if (spec.input == ChildInput::Empty) {
    streams[STDIN_FILENO].null_flags = O_RDONLY;
  }
  if (spec.output == ChildOutput::Discard) streams[STDOUT_FILENO].null_flags = O_WRONLY;
  if (spec.error == ChildOutput::Capture) {
    if (auto made = make_pipe(setup.error); !made) return fail(made.error());
    streams[STDERR_FILENO].source = setup.error.write;
  } else if (spec.error == ChildOutput::Discard) {
    streams[STDERR_FILENO].null_flags = O_WRONLY;
  }
  return done();
}

// The argument vector exec takes, pointing into `spec`, built before any fork.
std::vector<char*> argument_vector(const ChildSpec& spec) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(spec.program.c_str()));
  for (const auto& arg : spec.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

bool searches_path(const ChildSpec& spec) {
  return spec.program.find('/') == std::string::npos;
}

}  // namespace

// What the system gave us for one child: its process and our ends of its pipes.
struct ChildProcess::Handles {
  pid_t pid;
  int stdin_fd;
  int stderr_fd;
  int lifeline_fd;  // held while a child tied to the program runs
  bool reaped = false;

  // Letting go of a tied child that still runs asks it to finish (see watch_lifeline).
  ~Handles() {
    close_fd(stdin_fd);
    close_fd(stderr_fd);
    close_fd(lifeline_fd);
  }
  void mark_reaped() {
    reaped = true;
    close_fd(lifeline_fd);
  }
  Status send_signal(int signal_number) {
    if (reaped) return fail(system_text(ESRCH));
    if (::kill(pid, signal_number) != 0) return fail(system_text(errno));
    return done();
  }
};

ChildProcess::ChildProcess(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;
ChildProcess::~ChildProcess() = default;

ProcessId ChildProcess::pid() const {
  return handles_->pid;
}

// FFmpeg takes SIGINT as "q": it finishes its file.
Status ChildProcess::ask_to_finish() {
  return handles_->send_signal(SIGINT);
}

Status ChildProcess::terminate() {
  return handles_->send_signal(SIGTERM);
}

Status ChildProcess::write_input(std::string_view bytes) {
  if (handles_->stdin_fd < 0) return fail(system_text(EBADF));
  // A child that has exited turns the write into EPIPE; SIGPIPE is held back for this
  // thread meanwhile and any pending one is consumed, so it cannot end the program.
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  int error = 0;
  while (!bytes.empty()) {
    ssize_t written = ::write(handles_->stdin_fd, bytes.data(), bytes.size());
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

void ChildProcess::close_input() {
  close_fd(handles_->stdin_fd);
}

Result<int> ChildProcess::wait() {
  if (handles_->reaped) return fail(system_text(ECHILD));
  int status = 0;
  while (::waitpid(handles_->pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(system_text(errno));
  }
  handles_->mark_reaped();
  return exit_status_of(status);
}

Result<std::optional<int>> ChildProcess::try_wait() {
  if (handles_->reaped) return fail(system_text(ECHILD));
  int status = 0;
  pid_t ended = ::waitpid(handles_->pid, &status, WNOHANG);
  if (ended < 0) return fail(system_text(errno));
  if (ended == 0) return std::optional<int>();
  handles_->mark_reaped();
  return std::optional<int>(exit_status_of(status));
}

std::string ChildProcess::read_captured_error() {
  std::string text;
  if (handles_->stderr_fd < 0) return text;
  char buffer[4096];
  for (;;) {
    ssize_t count = ::read(handles_->stderr_fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(buffer, static_cast<size_t>(count));
  }
  close_fd(handles_->stderr_fd);
  return text;
}

Result<std::optional<std::string>> ChildProcess::read_captured_error_for(
    std::chrono::milliseconds limit) {
  if (handles_->stderr_fd < 0) return std::optional<std::string>();
  pollfd ready{handles_->stderr_fd, POLLIN, 0};
  int count = 0;
  while ((count = ::poll(&ready, 1, static_cast<int>(limit.count()))) < 0) {
    if (errno != EINTR) return fail(system_text(errno));
  }
  if (count == 0) return std::optional<std::string>(std::string());
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(handles_->stderr_fd, buffer, sizeof buffer)) < 0) {
    if (errno != EINTR) return fail(system_text(errno));
  }
  if (got == 0) {
    close_fd(handles_->stderr_fd);
    return std::optional<std::string>();
  }
  return std::optional<std::string>(std::string(buffer, static_cast<size_t>(got)));
}

Result<ChildProcess> start_child(const ChildSpec& spec) {
  StreamSetup setup;
  if (auto planned = plan_streams(spec, setup); !planned) return fail(planned.error());
  std::vector<char*> argv = argument_vector(spec);
  auto started = spec.end_with_program
                     ? fork_tied_child(argv.data(), searches_path(spec), setup.streams)
                     : spawn_child(argv.data(), searches_path(spec), setup.streams);
  if (!started) return fail(started.error());
  int stdin_fd = std::exchange(setup.input.write, -1);
  int stderr_fd = std::exchange(setup.error.read, -1);
  return ChildProcess(std::unique_ptr<ChildProcess::Handles>(new ChildProcess::Handles{
      started.value().pid, stdin_fd, stderr_fd, started.value().lifeline}));
}

// A double fork: the middle process is reaped at once and the child, adopted by the system's
// reaper, is waited for by no thread of ours.
Status launch_detached(const ChildSpec& spec) {
  StreamSetup setup;
  if (auto planned = plan_streams(spec, setup); !planned) return fail(planned.error());
  std::vector<char*> argv = argument_vector(spec);
  Pipe report;
  if (auto made = make_pipe(report); !made) return fail(made.error());
  pid_t middle = fork_blocked(
      [&] { become_middle(argv.data(), searches_path(spec), setup.streams, report.write); });
  if (middle < 0) return fail(system_text(errno));
  reap(middle);
  const int exec_error = read_exec_error(report);
  if (exec_error != 0) return fail(system_text(exec_error));
  return done();
}

}  // namespace ondalume
