#include "update/install.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "update/messages.hpp"

namespace ondalume::update {
namespace {

namespace fs = std::filesystem;

std::string os_error() { return std::strerror(errno); }

Failure install_failure(const std::string& cause) { return fail(messages::kInstallFailed + cause); }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The rename itself is only durable once the folder's entry is on disk.
void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<fs::path> current_executable() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  if (error) return fail(messages::kInstallFailed + error.message());
  return path;
}

Status replace_file_atomically(const fs::path& given_target, std::string_view bytes) {
  std::error_code error;
  fs::path target = fs::canonical(given_target, error);
  if (error) return install_failure(given_target.string() + ": " + error.message());
  fs::path folder = target.parent_path();
  if (::access(folder.c_str(), W_OK) != 0) return fail(messages::kFolderNotWritable + folder.string());

  struct stat current {};
  if (::stat(target.c_str(), &current) != 0) return install_failure(target.string() + ": " + os_error());

  std::string temporary = (folder / ("." + target.filename().string() + ".update-XXXXXX")).string();
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return install_failure(folder.string() + ": " + os_error());
  bool written = write_all(fd, bytes) && ::fchmod(fd, current.st_mode & 07777) == 0 && ::fsync(fd) == 0;
  std::string cause = written ? std::string() : os_error();
  if (::close(fd) != 0 && written) {
    written = false;
    cause = os_error();
  }
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
    written = false;
    cause = os_error();
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return install_failure(target.string() + ": " + cause);
  }
  sync_folder(folder);
  return done();
}

Status restart_program(const fs::path& executable) {
  // The arguments this process was started with, NUL-separated.
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  if (args.empty()) args.push_back(executable.string());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The new program must not inherit our descriptors: a listening socket kept open would
  // stop it from taking its port again. Close-on-exec leaves them usable if exec fails.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(executable.c_str(), argv.data());
  return fail(messages::kRestartFailed + os_error());
}

}  // namespace ondalume::update
