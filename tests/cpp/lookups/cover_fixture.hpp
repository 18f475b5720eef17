#pragma once
// What the cover tests share: a scratch XDG data home for the cover cache, and two loopback
// services, a MusicBrainz-like search that answers one fixed document and a cover archive
// that answers per release id and logs the order in which covers were asked for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/asset_scope.hpp"
#include "core/endpoints.hpp"
#include "support/test_server.hpp"

namespace cover_testing {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Connection;
using testing_support::http_response;
using testing_support::Request;
using testing_support::TestServer;

inline const std::string kSite = "https://site.example";

// How the cover archive answers for one release. `raw`, when set, is written as is.
struct CoverReply {
  int status = 200;
  std::optional<std::string> content_type = "image/jpeg";
  std::string body = "\xFF\xD8\xFF jpeg bytes";
  std::optional<std::string> raw = std::nullopt;
  int stall_ms = 0;  // pause before answering
};

inline json release(const std::string& id, const std::string& title,
                    const json& status = "Official", const json& primary_type = nullptr) {
  json r = {{"id", id}, {"title", title}, {"status", status}};
  if (!primary_type.is_null()) r["release-group"] = {{"primary-type", primary_type}};
  return r;
}

inline json recording(const json& score, const std::string& title, const json& releases) {
  return {{"score", score}, {"title", title}, {"releases", releases}};
}

inline std::string search_answer(const json& recordings) {
  return json{{"recordings", recordings}}.dump();
}

class CoverServices {
 public:
  explicit CoverServices(std::string answer, std::map<std::string, CoverReply> covers = {})
      : search([answer](const Request&, Connection& c) {
          c.write(http_response(200, answer, {{"Content-Type", "application/json"}}));
        }),
        archive([covers](const Request& r, Connection& c) {
          const std::string prefix = "/release/", suffix = "/front-500";
          std::string id =
              r.target.substr(prefix.size(), r.target.size() - prefix.size() - suffix.size());
          auto it = covers.find(id);
          if (it == covers.end()) {
            c.write(http_response(404, "", {}, "Not Found"));
            return;
          }
          const CoverReply& reply = it->second;
          if (reply.stall_ms && !c.pause_ms(reply.stall_ms)) return;
          if (reply.raw) {
            c.write(*reply.raw);
            return;
          }
          std::vector<std::pair<std::string, std::string>> headers;
          if (reply.content_type) headers.emplace_back("Content-Type", *reply.content_type);
          c.write(http_response(reply.status, reply.body, headers));
        }) {}

  ondalume::Endpoints endpoints() const {
    ondalume::Endpoints e = ondalume::default_endpoints();
    e.site = kSite;
    e.musicbrainz = search.base_url();
    e.coverart = archive.base_url();
    return e;
  }

  // Release ids in the order their covers were asked for.
  std::vector<std::string> asked_releases() const {
    std::vector<std::string> ids;
    for (const auto& r : archive.requests()) ids.push_back(r.target);
    for (auto& id : ids) id = id.substr(9, id.size() - 9 - 10);  // "/release/" ... "/front-500"
    return ids;
  }

  size_t request_count() const { return search.requests().size() + archive.requests().size(); }

  TestServer search;
  TestServer archive;
};

// Each test gets its own XDG data home, so the cover cache starts empty.
class CoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    data_home_ = fs::temp_directory_path() / ("ondalume-covers-" + std::to_string(::getpid()) +
                                              "-" + std::to_string(counter++));
    fs::create_directories(data_home_);
    ::setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(data_home_);
  }

  fs::path cache_dir() const { return data_home_ / "br.com.ondalume.desktop" / "top-song-covers"; }

  std::vector<std::string> cache_listing() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(cache_dir(), error))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path data_home_;
  ondalume::AssetScope assets_;
};

}  // namespace cover_testing
