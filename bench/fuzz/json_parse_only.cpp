// The reference beside the fuzz targets: the input parsed as JSON and nothing else, built with
// the same sanitizers, so a target's exec/s reads against the cost of the parse it starts with.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)nlohmann::json::parse(data, data + size, nullptr, false);
  return 0;
}
