// Needs POSIX: getpid

// `get_top_songs` against a ranking server on loopback: the request it makes, the size
// limit, and how each way a server can fail is reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "lookups/daily_ranking.hpp"
#include "support/run_program.hpp"
#include "support/test_server.hpp"

using namespace ondalume;
using namespace std::chrono_literals;
using testing_support::Connection;
using testing_support::http_response;
using testing_support::Request;
using testing_support::TestServer;
namespace msg = ranking_messages;

namespace {

// Handlers script one way for a ranking server to answer, endpoints_for points get_top_songs at
// that server, and the tests check the result and sometimes the requests received. The message
// prefix tells where a call failed: kStatus for an error status, kRequest when no final answer was
// obtained, kRead when the body broke off, and kInvalid or kTooLarge for a body that cannot be
// used. The last test runs the whole program instead and passes the server's address in a file.
// kOneSong is a minimal usable document, for tests where the content does not matter.
const std::string kOneSong = R"({"items":[{"rank":1,"name":"Artista - Musica"}]})";
// Everything before the time stamp in milliseconds that ends the address.
const std::string kRankingPath = "/rankings/json/ranking_dia.json?app=";

// Only the ranking address is replaced; the other endpoints keep their defaults.
Endpoints endpoints_for(const TestServer& server) {
  Endpoints endpoints = default_endpoints();
  endpoints.api = server.base_url();
  return endpoints;
}

TestServer::Handler serve_body(std::string body) {
  // The body is captured by value, because the handler is used after serve_body has returned.
  return [body](const Request&, Connection& c) {
    c.write(http_response(200, body, {{"Content-Type", "application/json"}}));
  };
}

// Milliseconds since the epoch on the system clock, the same scale as the stamps in the requests,
// so that the two can be compared.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TEST(RankingFetch, AsksForAFreshRankingEachCall) {
  TestServer server(serve_body(kOneSong));
  const int64_t before = now_ms();
  ASSERT_TRUE(get_top_songs(endpoints_for(server)).ok());
  // Two calls within one millisecond would carry the same stamp and break the strict comparison
  // below.
  std::this_thread::sleep_for(2ms);
  ASSERT_TRUE(get_top_songs(endpoints_for(server)).ok());
  const int64_t after = now_ms();

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  std::vector<int64_t> stamps;
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "GET");
    ASSERT_TRUE(request.target.starts_with(kRankingPath)) << request.target;
    // stoll throws if no digits follow the prefix, which also fails the test.
    stamps.push_back(std::stoll(request.target.substr(kRankingPath.size())));
    EXPECT_EQ(request.header("cache-control"), "no-cache");
    EXPECT_EQ(request.header("user-agent"), "Ondalume/0.2 (daily ranking)");
  }
  EXPECT_LE(before, stamps[0]);
  EXPECT_LT(stamps[0], stamps[1]);
  EXPECT_LE(stamps[1], after);
}

TEST(RankingFetch, ReportsEachServerFailureInItsOwnWords) {
  struct Case {
    const char* what;
    TestServer::Handler handler;
    std::string expected_prefix;
    std::string expected_detail;  // a piece of the client's own text, or "" for an exact match
  };
  // The head promises 1000 bytes, while the handlers that use it send only the 9 bytes of
  // {"items": after it. Closing then cuts the body short, and pausing stalls it.
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n";
  const Case cases[] = {
      {"not found",
       [](const Request&, Connection& c) { c.write(http_response(404, "nada", {}, "Not Found")); },
       std::string(msg::kStatus) + "The requested URL returned error: 404", ""},
      {"server error",
       [](const Request&, Connection& c) { c.write(http_response(503, "", {}, "Unavailable")); },
       std::string(msg::kStatus) + "The requested URL returned error: 503", ""},
      {"redirect loop",
       [](const Request& r, Connection& c) {
         // The redirect leads back to the address just asked for, so only the client's own limit
         // on redirects ends the loop.
         c.write(http_response(302, "", {{"Location", r.target}}, "Found"));
       },
       msg::kRequest, "redirect"},
      {"closes before answering", [](const Request&, Connection&) {}, msg::kRequest, "Empty reply"},
      {"never answers", [](const Request&, Connection& c) { c.pause_ms(5000); }, msg::kRequest,
       "timed out"},
      {"body cut short", [head](const Request&, Connection& c) { c.write(head + "{\"items\":"); },
       msg::kRead, "transfer closed"},
      {"body stalls",
       [head](const Request&, Connection& c) {
         c.write(head + "{\"items\":");
         c.pause_ms(5000);
       },
       msg::kRead, "timed out"},
      {"not JSON", serve_body("<html>erro</html>"), msg::kInvalid, "parse error"},
  };
  for (const auto& c : cases) {
    TestServer server(c.handler);
    // 400 ms is far below the 5000 ms pauses, so the silent and the stalled server both end in a
    // time-out and the test stays quick.
    auto result = get_top_songs(endpoints_for(server), RankingOptions{.overall_timeout = 400ms});
    ASSERT_FALSE(result.ok()) << c.what;
    // Status errors are compared whole. For the others only the prefix and a fragment are checked,
    // since the rest is the client's or the parser's wording.
    if (c.expected_detail.empty()) {
      EXPECT_EQ(result.error(), c.expected_prefix) << c.what;
    } else {
      EXPECT_TRUE(result.error().starts_with(c.expected_prefix))
          << c.what << ": " << result.error();
      EXPECT_NE(result.error().find(c.expected_detail), std::string::npos)
          << c.what << ": " << result.error();
    }
  }

  // The port outlives the server that held it, so nothing listens there and the connection is
  // refused.
  uint16_t closed_port;
  {
    TestServer gone(serve_body(kOneSong));
    closed_port = gone.port();
  }
  Endpoints refused = default_endpoints();
  refused.api = "http://127.0.0.1:" + std::to_string(closed_port);
  auto result = get_top_songs(refused);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with(msg::kRequest)) << result.error();
}

TEST(RankingFetch, FollowsARedirectToTheRanking) {
  TestServer server([](const Request& r, Connection& c) {
    // Without a separate answer for /moved the server would redirect the second request as well.
    if (r.target.starts_with("/moved"))
      c.write(http_response(200, kOneSong));
    else
      c.write(http_response(301, "", {{"Location", "/moved"}}, "Moved Permanently"));
  });
  auto result = get_top_songs(endpoints_for(server));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(RankingFetch, AcceptsThreeMillionBytesAndNotOneMore) {
  // Spaces after a JSON document are allowed, so both bodies are valid and differ only in size:
  // the limit itself passes and one byte more does not.
  auto padded = [](size_t size) { return kOneSong + std::string(size - kOneSong.size(), ' '); };
  {
    TestServer server(serve_body(padded(kRankingBodyLimit)));
    auto result = get_top_songs(endpoints_for(server));
    EXPECT_TRUE(result.ok()) << result.error();
  }
  {
    TestServer server(serve_body(padded(kRankingBodyLimit + 1)));
    auto result = get_top_songs(endpoints_for(server));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), msg::kTooLarge);
  }
}

TEST(RankingFetch, StopsReadingAsSoonAsTheBodyPassesTheLimit) {
  // A server that would send 200 MB without announcing a length.
  constexpr size_t kOffered = 200u << 20;
  // Atomic because the handler adds to it on the server's side while the test reads it. It is
  // declared before the server so that it outlives the handler's reference.
  std::atomic<size_t> written{0};
  TestServer server([&written](const Request&, Connection& c) {
    // A failed write means the client has gone. With no length in the head, the limit can be
    // applied only by counting bytes as they arrive.
    if (!c.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"))
      return;
    // Chunks of 64 KiB: 3200 of them would make up the full offer.
    const std::string chunk(64 << 10, ' ');
    while (written < kOffered && c.write(chunk)) written += chunk.size();
  });
  auto result = get_top_songs(endpoints_for(server));
  // The server is stopped before the count is read below.
  server.stop();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), msg::kTooLarge);
  // The client hung up near the limit; only what the socket buffers took got through.
  EXPECT_LT(written.load(), size_t{50} << 20);
}

TEST(RankingFetch, AnswersThroughTheCommandTable) {
  TestServer server(
      serve_body(R"({"label":"Hoje","items":[{"rank":1,"name":"Artista - Musica","plays":3}]})"));
  // The process number keeps test programs running at the same time from sharing a file.
  auto file = std::filesystem::temp_directory_path() /
              ("ranking-endpoints-" + std::to_string(::getpid()) + ".json");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the program starts.
  std::ofstream(file) << nlohmann::json{{"api", server.base_url()}}.dump();
  auto run = testing_support::run_ondalume(
      {"--endpoints", file.string(), "--call", "get_top_songs", "{}"});
  // Removed before the first assertion, so a failed one does not leave the file behind.
  std::filesystem::remove(file);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  auto answer = nlohmann::json::parse(run.out);
  EXPECT_EQ(answer["label"], "Hoje");
  EXPECT_EQ(answer["items"][0]["artist"], "Artista");
  EXPECT_EQ(answer["items"][0]["plays"], 3);
}
