#include "platform/files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ondalume {

namespace {

std::string os_error() { return std::strerror(errno); }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool can_write_in(const std::filesystem::path& folder) { return ::access(folder.c_str(), W_OK) == 0; }

Result<std::filesystem::path> create_unique_file(const std::filesystem::path& folder,
                                                 const std::string& prefix) {
  std::string name = (folder / (prefix + "XXXXXX")).string();
  int fd = ::mkstemp(name.data());
  if (fd < 0) return fail(os_error());
  ::close(fd);
  return std::filesystem::path(name);
}

Status write_durably(const std::filesystem::path& file, std::string_view bytes,
                     std::filesystem::perms permissions) {
  int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return fail(os_error());
  bool written = write_all(fd, bytes) &&
                 ::fchmod(fd, static_cast<mode_t>(permissions & std::filesystem::perms::mask)) == 0 &&
                 ::fsync(fd) == 0;
  std::string cause = written ? std::string() : os_error();
  if (::close(fd) != 0 && written) {
    written = false;
    cause = os_error();
  }
  if (!written) return fail(cause);
  return done();
}

Status exchange_files(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0)
    return fail(os_error());
  return done();
}

void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace ondalume
