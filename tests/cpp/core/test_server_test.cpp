// The loopback test server itself, as the network tests rely on it.
#include "support/test_server.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {
// libcurl takes any return value other than the number of bytes it handed over as a write error
// and ends the transfer. The data has no terminating zero, so its length is passed along.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}
}  // namespace

TEST(TestServer, AnswersAndLogsRequests) {
  testing_support::TestServer server(
      [](const testing_support::Request& r, testing_support::Connection& c) {
        c.write(testing_support::http_response(200, "echo " + r.target,
                                               {{"Content-Type", "text/plain"}}));
      });
  CURL* curl = curl_easy_init();
  // The transfer writes into this string through a raw pointer, so it has to live until
  // curl_easy_perform returns.
  std::string body;
  std::string url = server.base_url() + "/a?b=1";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
  curl_easy_cleanup(curl);
  EXPECT_EQ(body, "echo /a?b=1");
  // The count is asserted before the first entry is read.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
}
