#pragma once
// Putting a verified package in place of the program, and starting the new program.
#include <filesystem>
#include <vector>

#include "core/result.hpp"
#include "update/package.hpp"

namespace ondalume::update {

// The running program's executable, links resolved.
Result<std::filesystem::path> current_executable();

// Whether the system's package manager owns the program at `executable`, so that it must
// never replace itself: it lies under /usr outside /usr/local (where distributions install
// their packages), or it cannot write its own folder.
bool updated_by_system(const std::filesystem::path& executable);

// Replaces the programs in `folder` (links resolved) by the package's, all of them or none:
// each new program goes to a file beside the old one with its permissions and is flushed to
// disk, then each pair is swapped in one step (the old files become the temporaries, which
// are removed). When a swap fails, the swaps before it are undone, so the old programs stay
// together. Fails, touching nothing, when a program is missing or the folder is not writable.
Status replace_programs_together(const std::filesystem::path& folder,
                                 const std::vector<PackagedProgram>& programs);

// Replaces this process by `executable` run with the same arguments. Only returns on
// failure. Takes the path rather than /proc/self/exe, which still names the replaced file.
Status restart_program(const std::filesystem::path& executable);

}  // namespace ondalume::update
