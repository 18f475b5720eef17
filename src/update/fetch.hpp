#pragma once
// The updater's HTTP GET: the whole body in memory, with a size limit, time limits and
// hooks for download progress. TLS verification stays on.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace ondalume::update {

struct FetchOptions {
  std::chrono::milliseconds connect_timeout{8000};
  std::chrono::milliseconds total_timeout{5000};  // covers the body
  uint64_t max_bytes = 1 << 20;
  // The manifest is read from its configured address only, so it never follows a redirect;
  // a package may (it is verified before use).
  bool follow_redirects = false;
};

struct FetchProgress {
  // Once, before the first chunk, with the announced size when the server gives one.
  std::function<void(std::optional<uint64_t> total)> on_start;
  std::function<void(uint64_t chunk)> on_chunk;
};

// The body of a 2xx answer; any other outcome is a failure carrying the cause's own text.
Result<std::string> fetch(const std::string& url, const FetchOptions& options,
                          const FetchProgress& progress = {});

}  // namespace ondalume::update
