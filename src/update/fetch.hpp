#pragma once
// The updater's HTTP GET: the whole body in memory, with a size limit, time limits and
// hooks for download progress. TLS verification stays on.
#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "http/transfer.hpp"

namespace ondalume::update {

struct FetchOptions {
  HttpTimeouts timeouts{.connect = std::chrono::seconds(8), .overall = std::chrono::seconds(5)};
  uint64_t max_bytes = 1 << 20;
  // The manifest is read from its configured address only, so it never follows a redirect;
  // a package may (it is verified before use).
  bool follow_redirects = false;
};

using FetchProgress = HttpSession::BodyHooks;

// The body of a 2xx answer; any other outcome is a failure carrying the cause's own text.
Result<std::string> fetch(const std::string& url, const FetchOptions& options,
                          const FetchProgress& progress = {});

}  // namespace ondalume::update
