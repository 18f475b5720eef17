#include "http/stream_get.hpp"

namespace ondalume {

StreamOutcome stream_get(const StreamGet& request) {
  auto session = HttpSession::create();
  if (!session) return {StreamOutcome::Kind::RequestFailed, session.error()};
  HttpReader reader{request.on_head, request.on_body, request.on_idle};
  HttpOutcome outcome = session.value().perform({.url = request.url,
                                                 .user_agent = request.user_agent,
                                                 .headers = request.headers,
                                                 .connect_timeout = request.timeouts.connect,
                                                 .overall_timeout = request.timeouts.total,
                                                 .accept_icy_status = true},
                                                reader);
  if (outcome.stopped) return {StreamOutcome::Kind::Stopped, {}};
  switch (outcome.failure) {
    case HttpFailure::None:
      return {StreamOutcome::Kind::BodyEnded, {}};
    case HttpFailure::Send:
    case HttpFailure::Status:
      return {StreamOutcome::Kind::RequestFailed, std::move(outcome.error)};
    case HttpFailure::Body:
    case HttpFailure::TooLarge:
      break;
  }
  return {StreamOutcome::Kind::BodyFailed, std::move(outcome.error)};
}

}  // namespace ondalume
