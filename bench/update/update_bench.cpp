// The updater's two costly steps, driven from the command line for the benchmark:
//   update_bench verify FILE SIGNATURE_FILE PUBLIC_KEY_FILE
//   update_bench update MANIFEST_URL PUBLIC_KEY_FILE TARGET
// (the .minisig and .pub files as minisign writes them; they are Base64-encoded here as the
// manifest and the build settings carry them).
#include <sodium.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "update/minisign.hpp"
#include "update/updater.hpp"

namespace {
std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(std::filesystem::file_size(path), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::string base64_file(const char* path) {
  std::string bytes = read_file(path);
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

int report(const ondalume::Status& status) {
  if (status.ok()) return 0;
  std::fprintf(stderr, "%s\n", status.error().c_str());
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  using namespace ondalume::update;
  if (sodium_init() < 0 || argc != 5) return 2;
  std::string mode = argv[1];
  if (mode == "verify") {
    return report(verify_minisign(read_file(argv[2]), base64_file(argv[4]), base64_file(argv[3])));
  }
  if (mode == "update") {
    Updater updater(
        {.manifest_address = argv[2], .public_key = base64_file(argv[3]), .executable = argv[4]});
    auto offer = updater.check();
    if (!offer.ok() || !offer.value())
      return report(offer.ok() ? ondalume::fail("no update offered")
                               : ondalume::fail(offer.error()));
    return report(updater.download_and_install(nullptr));
  }
  return 2;
}
