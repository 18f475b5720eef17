/*
 * Reads the verified release as a package of programs and puts them in the running executable's
 * directory; restart runs the shutdown callback first, then starts the program from the same path.
 */
#include "update/install.hpp"
#include "update/package.hpp"
#include "update/updater.hpp"

namespace ondalume::update {

Status Updater::install_verified(const UpdateOffer&, const std::string& release) {
  auto programs = read_update_package(release);
  if (!programs) return fail(programs.error());
  return replace_programs_together(settings_.executable.parent_path(), programs.value());
}

Status Updater::restart(const std::function<void()>& finish) {
  finish();
  return restart_program(settings_.executable);
}

void Updater::remove_installed_downloads() {}

}  // namespace ondalume::update
