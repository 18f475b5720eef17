#include "shell/web/http_exchange.hpp"

#include <string_view>
#include <vector>

namespace ondalume::web {

inline constexpr const char* kTooLargeText = "pedido grande demais";
inline constexpr const char* kNoLengthText = "pedido sem Content-Length";
inline constexpr const char* kCutShortText = "pedido incompleto";

namespace {

bool is_chunked(const httplib::Request& req) {
  return req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
}

// RFC 3986's remove_dot_segments, for an absolute path.
std::string without_dot_segments(std::string_view path) {
  std::vector<std::string_view> kept;
  bool ends_in_folder = false;
  while (!path.empty()) {
    path.remove_prefix(1);  // the '/'
    const auto end = path.find('/');
    const std::string_view segment = path.substr(0, end);
    path = end == std::string_view::npos ? std::string_view() : path.substr(end);
    ends_in_folder = segment == "." || segment == "..";
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (segment != ".") {
      kept.push_back(segment);
    }
  }
  std::string out;
  for (const auto segment : kept) out += "/" + std::string(segment);
  return ends_in_folder || out.empty() ? out + "/" : out;
}

}  // namespace

std::string encoded_request_path(const httplib::Request& req) {
  std::string raw = req.target.substr(0, req.target.find('?'));
  for (std::size_t at = 0; (at = raw.find('%', at)) != std::string::npos; ++at)
    if (raw.compare(at, 3, "%2e") == 0 || raw.compare(at, 3, "%2E") == 0) raw.replace(at, 3, ".");
  if (raw.empty() || raw.front() != '/') return raw;  // "*" and the like
  return without_dot_segments(raw);
}

std::string request_path(const httplib::Request& req) {
  const std::string encoded = encoded_request_path(req);
  if (encoded.empty() || encoded.front() != '/') return req.path;
  return httplib::detail::decode_url(encoded, false);
}

void respond(httplib::Response& res, int status, const char* type, const std::string& body) {
  res.status = status;
  res.set_content(body, type);
}

void respond_text(httplib::Response& res, int status, const std::string& text) {
  respond(res, status, "text/plain; charset=utf-8", text);
}

bool refuse_body_early(const httplib::Request& req, httplib::Response& res) {
  if (is_chunked(req)) {
    respond_text(res, 411, kNoLengthText);
    return true;
  }
  if (req.get_header_value<std::uint64_t>("Content-Length") > kLargestBody) {
    respond_text(res, 413, kTooLargeText);
    return true;
  }
  return false;
}

void discard_body(const httplib::Request& req, const httplib::ContentReader& reader) {
  if (is_chunked(req) || req.has_header("Content-Length"))
    reader([](const char*, std::size_t) { return true; });
}

std::optional<std::string> read_body(const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
  if (refuse_body_early(req, res)) {
    discard_body(req, reader);
    return std::nullopt;
  }
  // Without a length (and not chunked) a request has no body.
  std::string body;
  if (!req.has_header("Content-Length")) return body;
  const bool whole = reader([&body](const char* data, std::size_t size) {
    body.append(data, size);
    return true;
  });
  if (!whole) {
    respond_text(res, 400, kCutShortText);
    return std::nullopt;
  }
  return body;
}

void ConnectionThreads::enqueue(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
  // Every waiting connection has an idle thread to take it, while the bound allows.
  if (queue_.size() > idle_ && threads_.size() < kMostThreads)
    threads_.emplace_back([this] { serve(); });
  else
    work_came_.notify_one();
}

void ConnectionThreads::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    work_came_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping, nothing left
    auto work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    work();
    lock.lock();
  }
}

void ConnectionThreads::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    work_came_.notify_all();
  }
  for (auto& thread : threads_) thread.join();
}

}  // namespace ondalume::web
