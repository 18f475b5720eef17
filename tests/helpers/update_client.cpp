// The updater as the shells drive it, for the installer tests under Wine (the shells' own
// update route is tested on Linux): trusts the tests' key, checks the manifest at the update
// address of the endpoints file given, downloads and verifies the offered installer, then hands
// over to it and ends. Its arguments are the program's own, which the installer starts the new
// program with, as after a shell's update.
//   update_client [ONDALUME_ARGUMENTS...] --endpoints FILE [ONDALUME_ARGUMENTS...]
// Exits 0 only through the hand-over; any failure prints its text and exits 1.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/build_settings.hpp"
#include "core/endpoints.hpp"
#include "platform/program.hpp"
#include "update/install.hpp"
#include "update/updater.hpp"

using namespace ondalume;

namespace {

int failed(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  auto args = utf8_arguments(argc, argv);
  auto file = std::find(args.begin(), args.end(), "--endpoints");
  if (file == args.end() || ++file == args.end())
    return failed("usage: update_client [ARGUMENTS...] --endpoints FILE [ARGUMENTS...]");
  auto endpoints = load_endpoints_file(*file, default_endpoints());
  if (!endpoints) return failed(endpoints.error());
  auto executable = update::current_executable();
  if (!executable) return failed(executable.error());
  update::Updater updater({.manifest_address = endpoints.value().update,
                           .public_key = build_settings::kUpdaterPublicKey,
                           .executable = executable.value()});
  auto offer = updater.check();
  if (!offer) return failed(offer.error());
  if (!offer.value()) return failed("no newer version offered");
  if (auto installed = updater.download_and_install(nullptr); !installed)
    return failed(installed.error());
  return failed(updater.restart([] {}).error());
}
