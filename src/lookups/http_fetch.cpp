#include "lookups/http_fetch.hpp"

namespace ondalume {

HttpClient::HttpClient(HttpClientSettings settings, HttpSession session)
    : settings_(std::move(settings)), session_(std::move(session)) {}

Result<HttpClient> HttpClient::create(HttpClientSettings settings) {
  auto session = HttpSession::create();
  if (!session) return fail(session.error());
  return HttpClient(std::move(settings), std::move(session).value());
}

FetchResult HttpClient::get(const std::string& url, const std::vector<std::string>& headers,
                            std::size_t body_limit) {
  FetchResult result;
  HttpResponse& response = result.response;
  bool too_large = false;
  HttpReader reader;
  reader.on_head = [&](const ResponseHead& head) {
    if (const std::string* type = head.find("content-type")) response.content_type = *type;
    return Flow::Continue;
  };
  reader.on_body = [&](std::string_view chunk) {
    if (chunk.size() > body_limit - response.body.size()) {
      too_large = true;
      return Flow::Stop;
    }
    response.body.append(chunk);
    return Flow::Continue;
  };
  HttpOutcome outcome = session_.perform({.url = url,
                                          .user_agent = settings_.user_agent,
                                          .headers = headers,
                                          .connect_timeout = settings_.connect_timeout,
                                          .overall_timeout = settings_.overall_timeout,
                                          .max_redirects = 10},
                                         reader);
  response.status = outcome.head.status;
  result.failure = outcome.failure;
  result.error = std::move(outcome.error);
  if (too_large) {
    result.failure = HttpFailure::TooLarge;
    result.error = "body larger than " + std::to_string(body_limit) + " bytes";
  }
  return result;
}

}  // namespace ondalume
