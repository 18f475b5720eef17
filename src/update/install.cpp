#include "update/install.hpp"

#include <fcntl.h>
#include <stdio.h>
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

bool updated_by_system(const fs::path& executable) {
  const fs::path path = executable.lexically_normal();
  auto under = [&path](const fs::path& folder) {
    auto rest = path.lexically_relative(folder);
    return !rest.empty() && *rest.begin() != "..";
  };
  if (under("/usr") && !under("/usr/local")) return true;
  return ::access(path.parent_path().c_str(), W_OK) != 0;
}

Status replace_programs_together(const fs::path& given_folder,
                                 const std::vector<PackagedProgram>& programs) {
  std::error_code error;
  const fs::path folder = fs::canonical(given_folder, error);
  if (error) return install_failure(given_folder.string() + ": " + error.message());
  if (::access(folder.c_str(), W_OK) != 0) return fail(messages::kFolderNotWritable + folder.string());

  struct Staged {
    fs::path target;
    std::string temporary;
  };
  std::vector<Staged> staged;
  auto remove_temporaries = [&staged] {
    for (const Staged& s : staged) ::unlink(s.temporary.c_str());
  };
  for (const PackagedProgram& program : programs) {
    fs::path target = fs::canonical(folder / program.name, error);
    struct stat current {};
    if (error || ::stat(target.c_str(), &current) != 0) {
      remove_temporaries();
      return install_failure((folder / program.name).string() + ": " + (error ? error.message() : os_error()));
    }
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
      remove_temporaries();
      return install_failure(target.parent_path().string() + ": " + os_error());
    }
    staged.push_back({target, temporary});
    bool written = write_all(fd, program.bytes) && ::fchmod(fd, current.st_mode & 07777) == 0 && ::fsync(fd) == 0;
    std::string cause = written ? std::string() : os_error();
    if (::close(fd) != 0 && written) {
      written = false;
      cause = os_error();
    }
    if (!written) {
      remove_temporaries();
      return install_failure(target.string() + ": " + cause);
    }
  }

  auto swap = [](const Staged& s) {
    return ::renameat2(AT_FDCWD, s.temporary.c_str(), AT_FDCWD, s.target.c_str(), RENAME_EXCHANGE) == 0;
  };
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (swap(staged[i])) continue;
    const std::string cause = staged[i].target.string() + ": " + os_error();
    for (std::size_t done = i; done-- > 0;) swap(staged[done]);  // the old programs back in place
    remove_temporaries();
    return install_failure(cause);
  }
  remove_temporaries();  // now the old programs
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
