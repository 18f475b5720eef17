#include "lookups/http_stream.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>

namespace ondalume {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trim_blanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string status_error_text(long status) {
  return "The requested URL returned error: " + std::to_string(status);
}

// libcurl sets up its TLS library once per process; doing it before the first transfer
// keeps concurrent first calls from racing on it.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  const StreamGet& request;
  CURL* curl;
  ResponseHead head;
  bool at_status_line = true;
  bool head_done = false;
  std::optional<StreamOutcome> decided;  // set when we stop the transfer ourselves

  // Called once per header line of every response (interim, redirect and final), and
  // for the trailers after a chunked body, which are not part of the head.
  bool on_header_line(std::string_view line) {
    if (head_done) return true;
    if (at_status_line) {
      head = ResponseHead{};
      at_status_line = false;
      return true;
    }
    if (!trim_blanks(line).empty()) {
      head.add_line(line);
      return true;
    }
    at_status_line = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &head.status);
    bool interim = head.status < 200;
    bool redirected = head.status >= 300 && head.status < 400 && head.find("location");
    if (interim || redirected) return true;
    head_done = true;
    if (head.status >= 400 && head.status <= 599) {
      decided = StreamOutcome{StreamOutcome::Kind::RequestFailed, status_error_text(head.status)};
      return false;
    }
    return keep_going(request.on_head(head));
  }

  bool on_body(std::string_view chunk) {
    if (!head_done) return true;  // the body of a redirect being followed
    return keep_going(request.on_body(chunk));
  }

  bool keep_going(Flow flow) {
    if (flow == Flow::Continue) return true;
    decided = StreamOutcome{StreamOutcome::Kind::Stopped, {}};
    return false;
  }
};

int progress_callback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->keep_going(transfer->request.on_idle()) ? 0 : 1;
}

size_t header_callback(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->on_header_line({data, size * count}) ? size * count : 0;
}

size_t body_callback(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->on_body({data, size * count}) ? size * count : 0;
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

}  // namespace

void ResponseHead::add_line(std::string_view line) {
  auto colon = line.find(':');
  if (colon != std::string_view::npos)
    headers.emplace_back(std::string(trim_blanks(line.substr(0, colon))),
                         std::string(trim_blanks(line.substr(colon + 1))));
}

const std::string* ResponseHead::find(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (same_name(key, name)) return &value;
  return nullptr;
}

StreamOutcome stream_get(const StreamGet& request) {
  init_curl_once();
  CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return {StreamOutcome::Kind::RequestFailed, curl_easy_strerror(CURLE_FAILED_INIT)};

  CurlList headers(nullptr, curl_slist_free_all);
  for (const auto& header : request.headers)
    headers.reset(curl_slist_append(headers.release(), header.c_str()));
  CurlList aliases(curl_slist_append(nullptr, "ICY 200 OK"), curl_slist_free_all);

  Transfer transfer{request, curl.get(), {}, true, false, std::nullopt};
  char error_text[CURL_ERROR_SIZE] = "";
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_HTTP200ALIASES, aliases.get());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeouts.connect.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeouts.total.count()));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, header_callback);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, body_callback);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  if (request.on_idle) {
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress_callback);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  }

  CURLcode code = curl_easy_perform(c);
  if (transfer.decided) return *transfer.decided;
  if (code == CURLE_OK) return {StreamOutcome::Kind::BodyEnded, {}};
  std::string text = error_text[0] ? error_text : curl_easy_strerror(code);
  return {transfer.head_done ? StreamOutcome::Kind::BodyFailed : StreamOutcome::Kind::RequestFailed,
          text};
}

}  // namespace ondalume
