#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/files.hpp"

namespace ondalume {

namespace {

std::string os_error() {
  return std::strerror(errno);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Copies `source` from `offset` to its end onto `out`; the number of bytes copied.
std::optional<std::uint64_t> copy_rest(int source, std::uint64_t offset, int out) {
  std::vector<char> buffer(1 << 20);
  std::uint64_t copied = 0;
  if (::lseek(source, static_cast<off_t>(offset), SEEK_SET) < 0) return std::nullopt;
  while (true) {
    ssize_t n = ::read(source, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return copied;
    if (!write_all(out, {buffer.data(), static_cast<std::size_t>(n)})) return std::nullopt;
    copied += static_cast<std::uint64_t>(n);
  }
}

}  // namespace

bool can_write_in(const std::filesystem::path& folder) {
  return ::access(folder.c_str(), W_OK) == 0;
}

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
  bool written =
      write_all(fd, bytes) &&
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

Status replace_file_head(const std::filesystem::path& file, std::string_view head,
                         std::uint64_t keep_from, std::string_view changed_cause) {
  int source = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return fail(os_error());
  struct stat original {};
  ::fstat(source, &original);
  std::string temporary =
      (file.parent_path() / ("." + file.filename().string() + ".marcas-XXXXXX")).string();
  int out = ::mkstemp(temporary.data());
  if (out < 0) {
    std::string cause = os_error();
    ::close(source);
    return fail(cause);
  }
  std::string cause;
  auto copied = write_all(out, head) ? copy_rest(source, keep_from, out) : std::nullopt;
  if (!copied)
    cause = os_error();
  else if (*copied + keep_from != static_cast<std::uint64_t>(original.st_size))
    cause = changed_cause;
  else if (::fchmod(out, original.st_mode & 07777) != 0 || ::fsync(out) != 0)
    cause = os_error();
  ::close(source);
  if (::close(out) != 0 && cause.empty()) cause = os_error();
  if (cause.empty() && ::rename(temporary.c_str(), file.c_str()) != 0) cause = os_error();
  if (!cause.empty()) {
    ::unlink(temporary.c_str());
    return fail(cause);
  }
  return done();
}

void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace ondalume
