#pragma once
// cpp-httplib's requests and answers as the web shell uses them: answering, reading a bounded
// body, and the threads the connections are served on.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ondalume::web {

// A body is buffered whole before the request layer reads it, so it is bounded before it is
// read; pages send a few kilobytes at most.
inline constexpr std::uint64_t kLargestBody = std::uint64_t{1024} * 1024;

void respond(httplib::Response& res, int status, const char* type, const std::string& body);
void respond_text(httplib::Response& res, int status, const std::string& text);

// The request's path as browsers mean it: its dot segments resolved ("%2e" counting as "."),
// still encoded, so an encoded "/" stays within its segment.
std::string encoded_request_path(const httplib::Request& req);
// The same, decoded.
std::string request_path(const httplib::Request& req);

// A refusal of the body from its headers alone (too large, or of a length not given), set on
// `res`; false when the body may be read.
bool refuse_body_early(const httplib::Request& req, httplib::Response& res);

// The request's body, at most the bound. Nothing when it was refused (the refusal is set on
// `res`) or ended before its declared length (400). A refused body is still read to its end
// and dropped, so the connection closes cleanly and the answer reaches the page.
std::optional<std::string> read_body(const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& reader);
void discard_body(const httplib::Request& req, const httplib::ContentReader& reader);

// One thread per connection being served, kept for the next once it is done, up to a bound:
// an event stream holds its thread for as long as the page listens, so a fixed pool would let
// a few open pages starve every other request. Beyond the bound, connections wait their turn.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  static constexpr std::size_t kMostThreads = 256;

  void enqueue(std::function<void()> work) override;
  void shutdown() override;

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable work_came_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace ondalume::web
