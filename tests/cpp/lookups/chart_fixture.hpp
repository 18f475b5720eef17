#pragma once
// What the chart tests share: the recorded Brazilian chart and a loopback server that answers
// whichever chart the test set last, at the address a chart is configured with.
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "core/endpoints.hpp"
#include "support/test_server.hpp"

namespace chart_testing {

inline const std::string kChartPath = "/api/v2/br/music/most-played/25/songs.json";

inline std::string recorded_chart() {
  std::ifstream in(ONDALUME_SOURCE_DIR "/tests/fixtures/chart/most-played-br.json",
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ChartServer {
 public:
  ChartServer()
      : server_([this](const testing_support::Request&, testing_support::Connection& c) {
          std::string body;
          {
            std::lock_guard lock(mutex_);
            body = body_;
          }
          c.write(
              testing_support::http_response(200, body, {{"Content-Type", "application/json"}}));
        }) {}
  void set(std::string body) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
  }
  // `base` with no ranking service and this server's chart.
  ondalume::Endpoints endpoints(ondalume::Endpoints base = ondalume::default_endpoints()) const {
    base.api = "";
    base.chart = server_.base_url() + kChartPath;
    return base;
  }
  const testing_support::TestServer& server() const { return server_; }

 private:
  std::mutex mutex_;
  std::string body_;
  testing_support::TestServer server_;
};

}  // namespace chart_testing
