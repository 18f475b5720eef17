// Whole bodies read within a size limit, and addresses made and encoded, against a loopback
// server that answers as each case asks.
#include <gtest/gtest.h>

#include <string>

#include "http/transfer.hpp"
#include "http/url.hpp"
#include "support/test_server.hpp"

using namespace ondalume;
using testing_support::Connection;
using testing_support::http_response;
using testing_support::Request;
using testing_support::TestServer;

namespace {

// The cases are set around this number of bytes: one sends exactly 1000, one announces 5000000 and
// one streams 50000.
constexpr std::size_t kLimit = 1000;

// What the hooks saw during one read.
struct Seen {
  // Stays 0 when the read ends before on_start is called, which is how the tests tell a refusal by
  // the head from one during the body.
  int starts = 0;
  std::optional<uint64_t> announced;
  uint64_t chunk_bytes = 0;
};

// The hooks hold references to seen, which the caller keeps alive for the whole read. A new
// session per call means no connection is carried from one case to the next.
HttpSession::Body read(const std::string& url, Seen& seen,
                       std::function<Flow(const ResponseHead&)> on_head = {}) {
  HttpSession::BodyHooks hooks;
  hooks.on_head = std::move(on_head);
  hooks.on_start = [&](std::optional<uint64_t> announced) {
    ++seen.starts;
    seen.announced = announced;
  };
  hooks.on_chunk = [&](uint64_t bytes) { seen.chunk_bytes += bytes; };
  auto session = HttpSession::create();
  return session.value().read_body({.url = url, .user_agent = "test"}, kLimit, hooks);
}

// A body without a length, sent in pieces until the connection is closed.
void unannounced(Connection& c, std::size_t size) {
  // With no Content-Length, closing the connection is what marks the end of the body.
  c.write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
  // For 50000 bytes this makes up to 500 writes of 100. A failed write ends the loop, as the
  // client may hang up once its limit is passed.
  for (std::size_t sent = 0; sent < size; sent += 100)
    if (!c.write(std::string(100, 'x'))) return;
}

}  // namespace

TEST(ReadBody, KeepsWithinItsLimitWhateverTheServerSends) {
  TestServer server([](const Request& request, Connection& c) {
    if (request.target == "/fits") c.write(http_response(200, std::string(kLimit, 'a')));
    // The bytes sent would fit by themselves. Only the announced 5000000 is over the limit, so the
    // refusal has to come from the head.
    if (request.target == "/announced")
      c.write("HTTP/1.1 200 OK\r\nContent-Length: 5000000\r\nConnection: close\r\n\r\n" +
              std::string(kLimit, 'a'));
    if (request.target == "/unannounced") unannounced(c, 50 * kLimit);
    if (request.target == "/missing") c.write(http_response(404, "not here", {}, "Not Found"));
  });
  struct Case {
    const char* path;
    HttpFailure failure;
    long status;
    std::size_t body_size;
    int starts;
  };
  // A body of exactly kLimit still fits. The announced size and the 404 are turned down before
  // on_start, so their starts are 0, while the unannounced body begins normally and fails on the
  // way.
  for (const Case& test : {Case{"/fits", HttpFailure::None, 200, kLimit, 1},
                           Case{"/announced", HttpFailure::TooLarge, 200, 0, 0},
                           Case{"/unannounced", HttpFailure::TooLarge, 200, kLimit, 1},
                           Case{"/missing", HttpFailure::Status, 404, 0, 0}}) {
    Seen seen;
    HttpSession::Body got = read(server.base_url() + test.path, seen);
    SCOPED_TRACE(test.path);
    EXPECT_EQ(got.outcome.failure, test.failure) << got.outcome.error;
    EXPECT_EQ(got.outcome.head.status, test.status);
    EXPECT_LE(got.body.size(), kLimit);
    // For a body that is too large only the upper bound above is checked, so body_size in those
    // rows is not compared.
    if (test.failure != HttpFailure::TooLarge) {
      EXPECT_EQ(got.body.size(), test.body_size);
    }
    EXPECT_EQ(seen.starts, test.starts);
    // The chunks reported to the hook add up to the body that was kept, also when the read was cut
    // short.
    EXPECT_EQ(seen.chunk_bytes, got.body.size());
  }
}

TEST(ReadBody, TellsTheAnnouncedSizeAndStopsWhereTheHeadSaysSo) {
  TestServer server([](const Request&, Connection& c) {
    c.write(http_response(200, "[playlist]", {{"Content-Type", "audio/x-scpls"}}));
  });
  Seen seen;
  HttpSession::Body whole = read(server.base_url(), seen);
  ASSERT_TRUE(whole.ok()) << whole.outcome.error;
  EXPECT_EQ(whole.body, "[playlist]");
  // The text "[playlist]" is 10 bytes long.
  EXPECT_EQ(seen.announced, std::optional<uint64_t>(10));

  Seen refused;
  // The name is looked up in lower case although the server sent "Content-Type". Stopping here
  // comes before on_start, and it is reported as stopped with an empty body.
  HttpSession::Body stopped = read(server.base_url(), refused, [](const ResponseHead& head) {
    return head.find("content-type") ? Flow::Stop : Flow::Continue;
  });
  EXPECT_TRUE(stopped.outcome.stopped);
  EXPECT_TRUE(stopped.body.empty());
  EXPECT_EQ(refused.starts, 0);
}

TEST(HttpGet, FailsToSendToAnAddressNothingListensOn) {
  // Port 1 on the loopback address normally has no listener, so the connection is refused and no
  // request goes out.
  HttpOutcome outcome = http_get({.url = "http://127.0.0.1:1/", .user_agent = "test"},
                                 {.on_body = [](std::string_view) { return Flow::Continue; }});
  EXPECT_EQ(outcome.failure, HttpFailure::Send);
  EXPECT_FALSE(outcome.error.empty());
}

TEST(ResolveUrl, TakesReferencesAgainstTheBase) {
  const std::string base = "http://radio.example:8000/listen/radio.pls?x=1";
  struct Case {
    const char* reference;
    const char* expected;
  };
  // A relative reference replaces everything after the last slash of the base path, query
  // included, so stream.mp3 lands in /listen/. One that starts with two slashes keeps only the
  // scheme, and a malformed one gives an empty string.
  for (const Case& test : {
           Case{"stream.mp3", "http://radio.example:8000/listen/stream.mp3"},
           Case{"../live", "http://radio.example:8000/live"},
           Case{"/root", "http://radio.example:8000/root"},
           Case{"//other.example/a", "http://other.example/a"},
           Case{"https://secure.example/s", "https://secure.example/s"},
           Case{"http://[bad", ""},
       })
    EXPECT_EQ(resolve_url(base, test.reference), test.expected) << test.reference;
  EXPECT_EQ(resolve_url("not an address", "x"), "");
}

TEST(UrlEncoding, KeepsTextFromOutsideInItsPlace) {
  // Left as it is, ".." would be read as a step up to the parent path instead of a name.
  EXPECT_EQ(path_segment(".."), "%2E%2E");
  EXPECT_EQ(path_segment("a/b?c#d"), "a%2Fb%3Fc%23d");
  EXPECT_EQ(path_segment("3f2-a_b~"), "3f2-a_b~");
  // Each accented letter is two bytes in UTF-8, so ç becomes %C3%A7. Spaces become plus signs, as
  // form encoding has it.
  EXPECT_EQ(form_encode("Canção \"x\" & y=1"), "Can%C3%A7%C3%A3o+%22x%22+%26+y%3D1");
}
