#include "http/transfer.hpp"

#include <curl/curl.h>

#include <charconv>
#include <mutex>

namespace ondalume {

namespace {

bool is_error_status(long status) {
  return status >= 400 && status <= 599;
}

// libcurl sets up its TLS library once per process; doing it before the first handle keeps
// concurrent first calls from racing on it.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view trim_line_end(std::string_view line) {
  while (!line.empty() &&
         (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  return line;
}

std::optional<uint64_t> announced_size(const ResponseHead& head) {
  const std::string* length = head.find("content-length");
  uint64_t size = 0;
  if (!length) return std::nullopt;
  auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), size);
  if (error != std::errc() || end != length->data() + length->size()) return std::nullopt;
  return size;
}

using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

CurlList make_list(const std::vector<std::string>& lines) {
  CurlList list(nullptr, curl_slist_free_all);
  for (const auto& line : lines) list.reset(curl_slist_append(list.release(), line.c_str()));
  return list;
}

// What one transfer collects while libcurl runs it.
struct Transfer {
  CURL* curl;
  const HttpRequest& request;
  const HttpReader& reader;
  HttpOutcome outcome;
  bool at_status_line = true;

  bool keep_going(Flow flow) {
    if (flow == Flow::Continue) return true;
    outcome.stopped = true;
    return false;
  }

  // Called once per header line of every response (interim, redirect and final), and for
  // the trailers after a chunked body, which are not part of the head.
  bool on_header_line(std::string_view line) {
    if (outcome.head_done) return true;
    ResponseHead& head = outcome.head;
    if (at_status_line) {
      head = ResponseHead{};
      at_status_line = false;
      return true;
    }
    if (!trim_line_end(line).empty()) {
      head.add_line(line);
      return true;
    }
    at_status_line = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &head.status);
    bool interim = head.status < 200;
    bool followed = request.follow_redirects && head.status >= 300 && head.status < 400 &&
                    head.status != 304 && head.find("location");
    if (interim || followed) return true;
    outcome.head_done = true;
    if (reader.fail_on_error_status && is_error_status(head.status)) {
      outcome.failure = HttpFailure::Status;
      outcome.error = http_status_error_text(head.status);
      return false;
    }
    return !reader.on_head || keep_going(reader.on_head(head));
  }

  bool on_body(std::string_view chunk) {
    if (!outcome.head_done) return true;  // the body of a redirect being followed
    return keep_going(reader.on_body(chunk));
  }
};

size_t header_callback(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->on_header_line({data, size * count}) ? size * count : 0;
}

size_t body_callback(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->on_body({data, size * count}) ? size * count : 0;
}

int progress_callback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->keep_going(transfer->reader.on_idle()) ? 0 : 1;
}

}  // namespace

std::string http_status_error_text(long status) {
  return "The requested URL returned error: " + std::to_string(status);
}

struct HttpSession::Handle {
  CURL* curl;
  explicit Handle(CURL* c) : curl(c) {}
  ~Handle() { curl_easy_cleanup(curl); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

HttpSession::HttpSession(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}

Result<HttpSession> HttpSession::create() {
  init_curl_once();
  CURL* curl = curl_easy_init();
  if (!curl) return fail(curl_easy_strerror(CURLE_FAILED_INIT));
  return HttpSession(std::make_shared<Handle>(curl));
}

HttpOutcome HttpSession::perform(const HttpRequest& request, const HttpReader& reader) {
  CURL* c = handle_->curl;
  curl_easy_reset(c);
  Transfer transfer{c, request, reader, {}};
  char error_text[CURL_ERROR_SIZE] = "";
  CurlList headers = make_list(request.headers);
  CurlList icy_status = make_list(request.accept_icy_status ? std::vector<std::string>{"ICY 200 OK"}
                                                            : std::vector<std::string>{});

  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (icy_status) curl_easy_setopt(c, CURLOPT_HTTP200ALIASES, icy_status.get());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(request.timeouts.connect.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeouts.overall.count()));
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, request.max_redirects);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, request.protocols.c_str());
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, request.redirect_protocols.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // calls run on many threads at once
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, header_callback);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, body_callback);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  if (reader.on_idle) {
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress_callback);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  }

  CURLcode code = curl_easy_perform(c);
  // The handle outlives this call: nothing of it may point into this frame any more.
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(c, CURLOPT_HTTP200ALIASES, nullptr);

  HttpOutcome outcome = std::move(transfer.outcome);
  if (outcome.stopped || outcome.failure != HttpFailure::None || code == CURLE_OK) return outcome;
  outcome.failure = outcome.head_done ? HttpFailure::Body : HttpFailure::Send;
  outcome.error = error_text[0] ? error_text : curl_easy_strerror(code);
  return outcome;
}

HttpSession::Body HttpSession::read_body(const HttpRequest& request, std::size_t max_bytes,
                                         const BodyHooks& hooks) {
  Body result;
  bool too_large = false;
  HttpReader reader;
  reader.on_head = [&](const ResponseHead& head) {
    if (hooks.on_head && hooks.on_head(head) == Flow::Stop) return Flow::Stop;
    std::optional<uint64_t> announced = announced_size(head);
    if (announced && *announced > max_bytes) {
      too_large = true;
      return Flow::Stop;
    }
    if (head.status < 200 || head.status > 299) return Flow::Continue;
    if (announced) result.body.reserve(static_cast<std::size_t>(*announced));
    if (hooks.on_start) hooks.on_start(announced);
    return Flow::Continue;
  };
  reader.on_body = [&](std::string_view chunk) {
    if (chunk.size() > max_bytes - result.body.size()) {
      too_large = true;
      return Flow::Stop;
    }
    result.body.append(chunk);
    if (hooks.on_chunk) hooks.on_chunk(chunk.size());
    return Flow::Continue;
  };
  result.outcome = perform(request, reader);
  if (too_large) {
    result.outcome.failure = HttpFailure::TooLarge;
    result.outcome.error = "body larger than " + std::to_string(max_bytes) + " bytes";
  }
  return result;
}

HttpOutcome http_get(const HttpRequest& request, const HttpReader& reader) {
  auto session = HttpSession::create();
  if (!session) return {.failure = HttpFailure::Send, .error = session.error()};
  return session.value().perform(request, reader);
}

}  // namespace ondalume
