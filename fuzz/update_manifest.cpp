// The update manifest as the publisher serves it. Input: the running version on the first
// line (a fixed one when it is not a version), the manifest after it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "update/manifest.hpp"

using namespace ondalume::update;

namespace {
int sign(int n) {
  return (n > 0) - (n < 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [running, manifest] =
      fuzz::first_line(std::string_view(reinterpret_cast<const char*>(data), size));
  Version current = parse_version(running).value_or(Version{0, 2, 8, {}});
  auto offer = read_manifest(manifest, current);
  if (!offer || !offer.value()) return 0;
  auto offered = parse_version(offer.value()->version);
  fuzz::require(offered.has_value(), "the offered version is a version");
  fuzz::require(compare_versions(*offered, current) > 0, "only a newer version is offered");
  fuzz::require(
      sign(compare_versions(current, *offered)) == -sign(compare_versions(*offered, current)),
      "version order is antisymmetric");
  fuzz::require(!offer.value()->url.empty() && !offer.value()->signature.empty(),
                "an offer has a package and a signature");
  return 0;
}
