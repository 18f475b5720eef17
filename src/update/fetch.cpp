#include "update/fetch.hpp"

#include <curl/curl.h>

#include <memory>

#include "core/build_settings.hpp"
#include "update/messages.hpp"

namespace ondalume::update {
namespace {

struct Transfer {
  CURL* curl;
  const FetchOptions& options;
  const FetchProgress& progress;
  std::string body;
  bool started = false;
  std::optional<std::string> abort_cause;  // why the write callback stopped the transfer
};

long response_status(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

bool is_success(long status) { return status >= 200 && status < 300; }

// Returns false when the answer must not be read any further.
bool start(Transfer& t) {
  if (t.started) return true;
  t.started = true;
  long status = response_status(t.curl);
  if (!is_success(status)) {
    t.abort_cause = messages::http_status(status);
    return false;
  }
  curl_off_t announced = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced > 0 && static_cast<uint64_t>(announced) > t.options.max_bytes) {
    t.abort_cause = messages::too_large(t.options.max_bytes);
    return false;
  }
  if (announced > 0) t.body.reserve(static_cast<size_t>(announced));
  if (t.progress.on_start) {
    t.progress.on_start(announced >= 0 ? std::optional<uint64_t>(announced) : std::nullopt);
  }
  return true;
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  if (!start(t)) return 0;
  if (t.body.size() + n > t.options.max_bytes) {
    t.abort_cause = messages::too_large(t.options.max_bytes);
    return 0;
  }
  t.body.append(data, n);
  if (t.progress.on_chunk) t.progress.on_chunk(n);
  return n;
}

}  // namespace

Result<std::string> fetch(const std::string& url, const FetchOptions& options, const FetchProgress& progress) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) return fail("curl_easy_init");
  CURL* curl = handle.get();
  Transfer t{curl, options, progress, {}, false, std::nullopt};
  char error_text[CURL_ERROR_SIZE] = {};
  const std::string user_agent = std::string(build_settings::kProductName) + "/" + build_settings::kVersion;

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);

  CURLcode code = curl_easy_perform(curl);
  if (t.abort_cause) return fail(*t.abort_cause);
  if (code != CURLE_OK) return fail(error_text[0] ? error_text : curl_easy_strerror(code));
  if (!start(t)) return fail(*t.abort_cause);  // an answer without a body
  return std::move(t.body);
}

}  // namespace ondalume::update
