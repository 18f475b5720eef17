#pragma once
// A streaming HTTP GET with libcurl: the caller sees the final response head, then the body
// chunk by chunk as it arrives, and may stop at any point, which drops the connection. For
// endless bodies such as radio streams, where only the first bytes matter.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "http/transfer.hpp"

namespace ondalume {

struct HttpTimeouts {
  std::chrono::milliseconds connect{8000};
  std::chrono::milliseconds total{15000};  // connecting, the head and the body together
};

struct StreamGet {
  std::string url;
  std::string user_agent;
  std::vector<std::string> headers;  // each "Name: value"
  HttpTimeouts timeouts;
  std::function<Flow(const ResponseHead&)> on_head;  // the final response's head, once
  std::function<Flow(std::string_view)> on_body;     // each body chunk, whole
  // Optional: asked often, and about once a second even while nothing arrives; Stop drops the
  // connection, so a reader that runs for hours can be ended even on a stalled stream.
  std::function<Flow()> on_idle;
};

struct StreamOutcome {
  enum class Kind {
    Stopped,        // a callback said Stop
    BodyEnded,      // the server ended the body
    RequestFailed,  // no usable response head: bad address, connection, timeout, status 400-599
    BodyFailed,     // the body broke off with an error (including the overall timeout)
  };
  Kind kind;
  std::string error;  // the HTTP client's own text, for the two failures
};

// Follows redirects (libcurl's default limit) and accepts the "ICY 200 OK" status line of
// SHOUTcast servers as "HTTP/1.0 200 OK". Safe to call from several threads at once.
StreamOutcome stream_get(const StreamGet& request);

}  // namespace ondalume
