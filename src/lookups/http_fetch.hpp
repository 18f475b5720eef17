#pragma once
// Whole-body GET requests for the lookups (ranking, cover search, cover images). One client
// per command call, with the call's own user agent and time-outs; nothing is retried here.
// The body is held in memory, so every request names a size limit and reading stops as soon
// as the body passes it: a hostile or broken server cannot make us buffer more.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "http/transfer.hpp"

namespace ondalume {

struct HttpClientSettings {
  std::string user_agent;
  std::chrono::milliseconds overall_timeout;  // connecting, response head and the whole body
  std::chrono::milliseconds connect_timeout = std::chrono::seconds(8);
};

struct HttpResponse {
  long status = 0;
  std::string content_type;  // the final response's Content-Type value as sent; "" when absent
  std::string body;
};

struct FetchResult {
  HttpFailure failure = HttpFailure::None;
  std::string error;  // the HTTP client's own text when failure != None
  HttpResponse response;
  bool ok() const { return failure == HttpFailure::None; }
};

class HttpClient {
 public:
  // Fails with the HTTP client's own text when it cannot be built.
  static Result<HttpClient> create(HttpClientSettings settings);

  // GET `url` with extra request headers ("Name: value"). Redirects are followed (at most 10).
  FetchResult get(const std::string& url, const std::vector<std::string>& headers,
                  std::size_t body_limit);

 private:
  HttpClient(HttpClientSettings settings, HttpSession session);

  HttpClientSettings settings_;
  HttpSession session_;  // reused by every request of the call (keeps connections)
};

}  // namespace ondalume
