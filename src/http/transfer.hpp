#pragma once
// Every HTTP GET of the program goes through here: one owner of the libcurl handle, one set
// of options, one reading of the response head and one shape for what went wrong. Readers of
// an endless stream give their own callbacks; whole bodies (documents, covers, downloads) are
// read by read_body within a size limit. TLS verification stays on; a transfer never raises a
// signal.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "http/response_head.hpp"

namespace ondalume {

// Which step of a request went wrong; each feature words these in its own texts.
enum class HttpFailure {
  None,
  Send,      // no response head: bad address, name resolution, connection, time-out, redirect loop
  Status,    // the response status is 400 to 599
  Body,      // the body could not be read whole (connection lost, overall time-out)
  TooLarge,  // the body passed the reader's size limit; reading stopped there
};

// The HTTP client's own words for an error status.
std::string http_status_error_text(long status);

enum class Flow { Continue, Stop };

struct HttpTimeouts {
  std::chrono::milliseconds connect{8000};
  // Connecting, the head and the whole body together; 0 for no limit (an endless stream).
  std::chrono::milliseconds overall{15000};
};

struct HttpRequest {
  std::string url;
  std::string user_agent;
  std::vector<std::string> headers{};  // each "Name: value"
  HttpTimeouts timeouts{};
  bool follow_redirects = true;
  long max_redirects = 10;
  // Schemes the address and its redirects may use. Addresses come from outside (a station's
  // stream, a directory entry), so nothing but the web is read: never file:, ftp: or the like.
  std::string protocols = "http,https";
  std::string redirect_protocols = "http,https";
  // SHOUTcast servers answer "ICY 200 OK": read it as "HTTP/1.0 200 OK".
  bool accept_icy_status = false;
};

// What the reader of a transfer is told. Each callback may say Stop, which drops the
// connection; only on_body is required.
struct HttpReader {
  // The final response's head, once (not a redirect being followed, not an interim answer).
  std::function<Flow(const ResponseHead&)> on_head{};
  std::function<Flow(std::string_view)> on_body{};  // each body chunk, whole
  // Asked often, and about once a second even while nothing arrives.
  std::function<Flow()> on_idle{};
  // An error status (400 to 599) ends the transfer as a failure before on_head; a reader
  // that judges statuses itself turns this off.
  bool fail_on_error_status = true;
};

struct HttpOutcome {
  HttpFailure failure = HttpFailure::None;  // TooLarge only from read_body
  std::string error{};                      // the HTTP client's own text when failure != None
  bool stopped = false;                     // a callback said Stop
  bool head_done = false;                   // the final response's head arrived
  ResponseHead head{};                      // the final response's head once head_done
};

// Owns one libcurl handle. A handle kept for several requests reuses their connections.
class HttpSession {
 public:
  // Fails with the HTTP client's own text when it cannot be built.
  static Result<HttpSession> create();

  HttpOutcome perform(const HttpRequest& request, const HttpReader& reader);

  // The body of the final response, held in memory up to `max_bytes`: reading stops as soon
  // as the announced or the received size passes it (failure TooLarge), so a hostile or
  // broken server cannot make us buffer more. An error status fails as Status.
  struct Body {
    HttpOutcome outcome;
    std::string body;
    bool ok() const { return outcome.failure == HttpFailure::None; }
  };
  struct BodyHooks {
    // The final response's head, first; Stop leaves the body unread (outcome.stopped).
    std::function<Flow(const ResponseHead&)> on_head;
    // Once, before the first chunk of a 2xx answer, with its announced size when given.
    std::function<void(std::optional<uint64_t> announced)> on_start;
    std::function<void(uint64_t chunk)> on_chunk;
  };
  Body read_body(const HttpRequest& request, std::size_t max_bytes, const BodyHooks& hooks = {});

 private:
  struct Handle;
  explicit HttpSession(std::shared_ptr<Handle> handle);
  std::shared_ptr<Handle> handle_;
};

// One request on a handle of its own, for readers on many threads at once.
HttpOutcome http_get(const HttpRequest& request, const HttpReader& reader);

}  // namespace ondalume
