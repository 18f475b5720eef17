/*
 * Downloads one URL into memory through a session created for that call, and turns the transfer's
 * outcome into either the body or a failure message. The status, size and transport cases each
 * take their own way out of one switch.
 */
#include "update/fetch.hpp"

#include "http/user_agent.hpp"
#include "update/messages.hpp"

namespace ondalume::update {

Result<std::string> fetch(const std::string& url, const FetchOptions& options,
                          const FetchProgress& progress) {
  auto session = HttpSession::create();
  if (!session) return fail(session.error());
  HttpSession::Body read = session.value().read_body({.url = url,
                                                      .user_agent = product_user_agent(),
                                                      .timeouts = options.timeouts,
                                                      .follow_redirects = options.follow_redirects,
                                                      .max_redirects = 5,
                                                      .redirect_protocols = "https"},
                                                     options.max_bytes, progress);
  const HttpOutcome& outcome = read.outcome;
  long status = outcome.head.status;
  switch (outcome.failure) {
    case HttpFailure::None:
      // A redirect that is not followed is not the answer either.
      if (status < 200 || status > 299) return fail(messages::http_status(status));
      // The body is a member of read, so without the move it would be copied.
      return std::move(read.body);
    case HttpFailure::Status:
      return fail(messages::http_status(status));
    case HttpFailure::TooLarge:
      return fail(messages::too_large(options.max_bytes));
    // Both leave the switch for the last return, which passes on the transfer's own error text.
    case HttpFailure::Send:
    case HttpFailure::Body:
      break;
  }
  return fail(outcome.error);
}

}  // namespace ondalume::update
