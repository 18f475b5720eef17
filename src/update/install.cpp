/*
 * Replaces a set of installed programs as a group and restarts into the new one. Every new program
 * is first written in full to a temporary file beside its target; only when all are staged does
 * the swapping begin, so a failure while staging leaves the installed programs untouched. A
 * failure while swapping exchanges the finished ones back. restart_program is a separate step for
 * the caller.
 */
#include "update/install.hpp"

#include <string>
#include <system_error>
#include <vector>

#include "platform/files.hpp"
#include "platform/program.hpp"
#include "update/messages.hpp"

namespace ondalume::update {
namespace {

namespace fs = std::filesystem;

Failure install_failure(const std::string& cause) {
  return fail(messages::kInstallFailed + cause);
}

}  // namespace

Result<fs::path> current_executable() {
  auto path = executable_path();
  if (!path) return fail(messages::kInstallFailed + path.error());
  return path;
}

bool updated_by_system(const fs::path& executable) {
  const fs::path path = executable.lexically_normal();
  // Compares whole path components without touching the disk: /usrdata/x relative to /usr begins
  // with "..", so it is not under it. An empty result means no relative path exists.
  auto under = [&path](const fs::path& folder) {
    auto rest = path.lexically_relative(folder);
    return !rest.empty() && *rest.begin() != "..";
  };
  if (under("/usr") && !under("/usr/local")) return true;
  // The folder is tested, not the program, because an update creates and exchanges files there.
  return !can_write_in(path.parent_path());
}

Status replace_programs_together(const fs::path& given_folder,
                                 const std::vector<PackagedProgram>& programs) {
  std::error_code error;
  const fs::path folder = fs::canonical(given_folder, error);
  if (error) return install_failure(given_folder.string() + ": " + error.message());
  if (!can_write_in(folder)) return fail(messages::kFolderNotWritable + folder.string());

  struct Staged {
    fs::path target;
    fs::path temporary;
  };
  std::vector<Staged> staged;
  auto remove_temporaries = [&staged] {
    std::error_code ignored;
    for (const Staged& s : staged) fs::remove(s.temporary, ignored);
  };
  for (const PackagedProgram& program : programs) {
    // Resolving links makes the swap act on the real file and leaves the link in place. It also
    // fails for a program that is not installed yet.
    fs::path target = fs::canonical(folder / program.name, error);
    fs::file_status current;
    if (!error) current = fs::status(target, error);
    if (error) {
      remove_temporaries();
      return install_failure((folder / program.name).string() + ": " + error.message());
    }
    auto temporary =
        create_unique_file(target.parent_path(), "." + target.filename().string() + ".update-");
    if (!temporary) {
      remove_temporaries();
      return install_failure(target.parent_path().string() + ": " + temporary.error());
    }
    // Recorded before the write, so that a failed write has its temporary removed too.
    staged.push_back({target, temporary.value()});
    // The new program takes over the permissions of the one it replaces.
    if (auto written = write_durably(temporary.value(), program.bytes, current.permissions());
        !written) {
      remove_temporaries();
      return install_failure(target.string() + ": " + written.error());
    }
  }

  // An exchange undoes itself when repeated: after the first the temporary holds the old program,
  // after a second the target has it again.
  auto swap = [](const Staged& s) { return exchange_files(s.temporary, s.target); };
  for (std::size_t i = 0; i < staged.size(); ++i) {
    auto swapped = swap(staged[i]);
    if (swapped) continue;
    const std::string cause = staged[i].target.string() + ": " + swapped.error();
    // Undoes from the latest back: a failure at index 2 restores 1, then 0. A failure at index 0
    // has nothing to undo.
    for (std::size_t done = i; done-- > 0;)
      (void)swap(staged[done]);  // the old programs back in place
    remove_temporaries();
    return install_failure(cause);
  }
  remove_temporaries();  // now the old programs
  sync_folder(folder);
  return done();
}

Status restart_program(const fs::path& executable) {
  std::vector<std::string> args = program_arguments();
  // A program expects its own name as the first argument.
  if (args.empty()) args.push_back(executable.string());
  keep_descriptors_from_next_program();
  // On success this process becomes the new program, so the line after it is reached only on
  // failure, and preparation must come before.
  auto restarted = become_program(executable, std::move(args));
  return fail(messages::kRestartFailed + restarted.error());
}

}  // namespace ondalume::update
