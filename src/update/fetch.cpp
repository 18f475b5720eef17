#include "update/fetch.hpp"

#include <charconv>

#include "http/transfer.hpp"
#include "http/user_agent.hpp"
#include "update/messages.hpp"

namespace ondalume::update {
namespace {

bool is_success(long status) {
  return status >= 200 && status < 300;
}

std::optional<uint64_t> announced_size(const ResponseHead& head) {
  const std::string* length = head.find("content-length");
  uint64_t size = 0;
  if (!length) return std::nullopt;
  auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), size);
  if (error != std::errc() || end != length->data() + length->size()) return std::nullopt;
  return size;
}

}  // namespace

Result<std::string> fetch(const std::string& url, const FetchOptions& options,
                          const FetchProgress& progress) {
  auto session = HttpSession::create();
  if (!session) return fail(session.error());
  std::string body;
  std::optional<std::string> abort_cause;  // why the reader stopped the transfer
  HttpReader reader;
  reader.fail_on_error_status = false;  // any answer but 2xx is a failure, in our words
  reader.on_head = [&](const ResponseHead& head) {
    if (!is_success(head.status)) {
      abort_cause = messages::http_status(head.status);
      return Flow::Stop;
    }
    std::optional<uint64_t> announced = announced_size(head);
    if (announced && *announced > options.max_bytes) {
      abort_cause = messages::too_large(options.max_bytes);
      return Flow::Stop;
    }
    if (announced) body.reserve(static_cast<size_t>(*announced));
    if (progress.on_start) progress.on_start(announced);
    return Flow::Continue;
  };
  reader.on_body = [&](std::string_view chunk) {
    if (body.size() + chunk.size() > options.max_bytes) {
      abort_cause = messages::too_large(options.max_bytes);
      return Flow::Stop;
    }
    body.append(chunk);
    if (progress.on_chunk) progress.on_chunk(chunk.size());
    return Flow::Continue;
  };
  HttpOutcome outcome = session.value().perform({.url = url,
                                                 .user_agent = product_user_agent(),
                                                 .connect_timeout = options.connect_timeout,
                                                 .overall_timeout = options.total_timeout,
                                                 .follow_redirects = options.follow_redirects,
                                                 .max_redirects = 5,
                                                 .redirect_protocols = "https"},
                                                reader);
  if (abort_cause) return fail(*abort_cause);
  if (outcome.failure != HttpFailure::None) return fail(outcome.error);
  return body;
}

}  // namespace ondalume::update
