#include "lookups/http_fetch.hpp"

#include <curl/curl.h>

#include <mutex>
#include <string_view>

namespace ondalume {

namespace {

// Our own words for an error status, in the style of the client's other texts.
std::string status_error_text(long status) {
  return "The requested URL returned error: " + std::to_string(status);
}

bool is_error_status(long status) { return status >= 400 && status <= 599; }

void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view trim_header_value(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' ||
                            value.back() == '\t'))
    value.remove_suffix(1);
  return value;
}

bool header_named(std::string_view line, std::string_view lower_name) {
  if (line.size() <= lower_name.size() || line[lower_name.size()] != ':') return false;
  for (size_t i = 0; i < lower_name.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_name[i]) return false;
  }
  return true;
}

// What one transfer collects while curl runs it.
struct Transfer {
  CURL* curl;
  std::size_t body_limit;
  HttpResponse response;
  bool head_done = false;      // the head of the response whose body we read has arrived
  bool has_location = false;   // the current response carries a Location header
  FetchFailure stopped = FetchFailure::None;  // why our callbacks stopped the transfer
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {  // a new response (after a redirect or an interim one)
    t.head_done = false;
    t.has_location = false;
    t.response.content_type.clear();
  } else if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    bool followed = status >= 300 && status < 400 && status != 304 && t.has_location;
    bool interim = status >= 100 && status < 200;
    t.head_done = !followed && !interim;
  } else if (header_named(line, "content-type")) {
    t.response.content_type = std::string(trim_header_value(line.substr(13)));
  } else if (header_named(line, "location")) {
    t.has_location = true;
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (is_error_status(status)) {  // an error page is never read
    t.stopped = FetchFailure::Status;
    return 0;
  }
  size_t n = size * count;
  if (n > t.body_limit - t.response.body.size()) {
    t.stopped = FetchFailure::TooLarge;
    return 0;
  }
  t.response.body.append(data, n);
  return n;
}

}  // namespace

struct HttpClient::Handle {
  CURL* curl;
  explicit Handle(CURL* c) : curl(c) {}
  ~Handle() { curl_easy_cleanup(curl); }
};

HttpClient::HttpClient(HttpClientSettings settings, std::shared_ptr<Handle> handle)
    : settings_(std::move(settings)), handle_(std::move(handle)) {}

Result<HttpClient> HttpClient::create(HttpClientSettings settings) {
  global_init_once();
  CURL* curl = curl_easy_init();
  if (!curl) return fail(curl_easy_strerror(CURLE_FAILED_INIT));
  return HttpClient(std::move(settings), std::make_shared<Handle>(curl));
}

FetchResult HttpClient::get(const std::string& url, const std::vector<std::string>& headers,
                            std::size_t body_limit) {
  CURL* curl = handle_->curl;
  curl_easy_reset(curl);
  Transfer transfer{curl, body_limit, {}};
  char error_buffer[CURL_ERROR_SIZE] = "";

  curl_slist* header_list = nullptr;
  for (const auto& header : headers) header_list = curl_slist_append(header_list, header.c_str());

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, settings_.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings_.connect_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.overall_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // calls run on many threads at once
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

  CURLcode code = curl_easy_perform(curl);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(header_list);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);

  FetchResult result;
  if (transfer.stopped == FetchFailure::Status ||
      (code == CURLE_OK && is_error_status(transfer.response.status))) {
    result.failure = FetchFailure::Status;
    result.error = status_error_text(transfer.response.status);
  } else if (transfer.stopped == FetchFailure::TooLarge) {
    result.failure = FetchFailure::TooLarge;
    result.error = "body larger than " + std::to_string(body_limit) + " bytes";
  } else if (code != CURLE_OK) {
    result.failure = transfer.head_done ? FetchFailure::Body : FetchFailure::Send;
    result.error = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
  }
  result.response = std::move(transfer.response);
  return result;
}

}  // namespace ondalume
