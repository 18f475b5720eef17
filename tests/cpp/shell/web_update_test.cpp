// The page's updater through the loopback web shell, in this process, with an updater that
// trusts the test's own key and replaces a copy of the two programs: a check finds the offer, a
// signed package is installed with its download events (on the page's event stream), a badly
// signed one is refused.
// Needs POSIX: the update package and the programs it replaces are Linux's
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/commands.hpp"
#include "shell/web/web_shell.hpp"
#include "support/raw_http.hpp"
#include "support/test_server.hpp"
#include "update/messages.hpp"
#include "update/signing.hpp"

using namespace ondalume;
using shell_tests::exchange;
using testing_support::Connection;
using testing_support::http_response;
using testing_support::Request;
using testing_support::TestServer;
using update_testing::files_in;
using update_testing::install_old_programs;
using update_testing::kOldProgram;
using update_testing::make_package;
using update_testing::new_programs;
using update_testing::old_programs;
using update_testing::read_file;
using update_testing::Signer;
using update_testing::TempDir;
namespace fs = std::filesystem;
namespace msg = ondalume::update::messages;

namespace {

// Each test has its own server, program folder and shell, while the signing keys are shared. The
// usual order is offer(), then check(), then install(): the server answers with whatever manifest_
// holds at that moment, and an install needs an offer found by a check.
class WebUpdateTest : public ::testing::Test {
 protected:
  // The two signers are made once for the suite. The updater is given only the first one's public
  // key, so the second stands for a signature by a foreign key.
  static void SetUpTestSuite() {
    signer_ = new Signer();
    other_signer_ = new Signer();
  }
  static void TearDownTestSuite() {
    delete signer_;
    delete other_signer_;
  }

  void SetUp() override {
    // The old programs are put in place before the shell starts, because the settings name one of
    // them as the executable to replace.
    install_old_programs(folder_.path());
    update::UpdaterSettings settings;
    // The server is already listening when SetUp runs, since it is a member, so its address is
    // known here.
    settings.manifest_address = server_.base_url() + "/latest.json";
    settings.public_key = signer_->public_key();
    settings.executable = program_;
    shell_ = std::make_unique<web::WebShell>(table_, app_, settings, [] {});
    ASSERT_TRUE(shell_->start(0).ok());
    loop_ = std::thread([this] { shell_->run(); });
  }
  void TearDown() override {
    // run() must be told to end before the join, or the join would wait for ever.
    shell_->quit();
    loop_.join();
  }

  // Only the text served as the manifest changes. The shell learns of the new offer at the next
  // check, so calling this again between installs is enough to set up another case.
  void offer(const std::string& signature) {
    manifest_ =
        nlohmann::json{{"version", "0.3.0"},
                       {"notes", "Novidades da versao"},
                       {"platforms",
                        {{"linux-x86_64",
                          {{"url", server_.base_url() + "/pacote"}, {"signature", signature}}}}}}
            .dump();
  }

  shell_tests::RawResponse post(const std::string& path, const nlohmann::json& body,
                                bool with_secret = true) {
    const std::string host = "127.0.0.1:" + std::to_string(shell_->port());
    const std::string text = body.dump();
    std::string request =
        "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
    // Without the cookie the request is otherwise the same, so a refusal can only be due to the
    // missing secret.
    if (with_secret)
      request +=
          "Cookie: ondalume_" + std::to_string(shell_->port()) + "=" + shell_->secret() + "\r\n";
    request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) +
               "\r\n\r\n" + text;
    return exchange(shell_->port(), request);
  }

  shell_tests::RawResponse check(bool with_secret = true) {
    return post("/__ondalume/invoke", {{"cmd", "check_update"}, {"args", {{"timeoutMs", 5000}}}},
                with_secret);
  }

  // The install's download events, as a main page's event stream carries them, then its answer.
  // `downloads`: the package is fetched, so the events end with the finish.
  std::vector<nlohmann::json> install(bool downloads = true) {
    const std::string host = "127.0.0.1:" + std::to_string(shell_->port());
    // The stream opens before the install is asked for, so that "Started" cannot be missed.
    shell_tests::OpenConnection events(
        shell_->port(), "GET /__ondalume/events?label=main HTTP/1.1\r\nHost: " + host +
                            "\r\nCookie: ondalume_" + std::to_string(shell_->port()) + "=" +
                            shell_->secret() + "\r\n\r\n");
    EXPECT_NE(events.read_until(": ondalume\n\n"), "") << "the event stream did not open";
    // This returns only when the install has answered, while the events gather on the other
    // connection.
    auto response = post("/__ondalume/invoke", {{"cmd", "install_update"}});
    EXPECT_EQ(response.status, 200);
    // The answer and the events travel on different connections, so the last event may still be on
    // its way when the answer is in. Without an offer nothing is fetched, and waiting for the
    // finish would only run into the timeout.
    if (downloads) {
      EXPECT_NE(events.read_until("\"Finished\""), "") << events.received();
    }
    std::vector<nlohmann::json> lines;
    std::istringstream in(events.received());
    for (std::string line; std::getline(in, line);) {
      // Skips the stream's comment, id and blank lines. "data: " is 6 characters long, so
      // substr(6) below is the JSON alone.
      if (line.rfind("data: ", 0) != 0) continue;
      auto frame = nlohmann::json::parse(line.substr(6));
      if (frame["event"] == "update-progress") lines.push_back(frame["payload"]);
    }
    // The answer goes last, so callers find the outcome in back() and, after a download, "Started"
    // in front().
    lines.push_back(nlohmann::json::parse(response.body));
    return lines;
  }

  static Signer* signer_;
  static Signer* other_signer_;
  // The package, the manifest text and the folder are declared before the server and the shell
  // that use them, so they are destroyed after both.
  const std::string package_ = make_package();
  std::string manifest_;
  TempDir folder_;
  const fs::path program_ =
      folder_.path() / "ondalume";  // the running program, its twins beside it
  TestServer server_{[this](const Request& request, Connection& c) {
    if (request.target == "/latest.json")
      c.write(http_response(200, manifest_));
    else if (request.target == "/pacote")
      c.write(http_response(200, package_));
    else
      c.write(http_response(404, "nao encontrado", {}, "Not Found"));
  }};
  CommandTable table_ = build_command_table();
  AppContext app_;
  std::unique_ptr<web::WebShell> shell_;
  std::thread loop_;
};
Signer* WebUpdateTest::signer_ = nullptr;
Signer* WebUpdateTest::other_signer_ = nullptr;

}  // namespace

TEST_F(WebUpdateTest, ACheckAnswersTheOfferAndASignedPackageIsInstalledWithItsEvents) {
  offer(signer_->sign(package_));
  EXPECT_EQ(check(false).status, 401)
      << "the updater is behind the secret like every other request";

  auto checked = check();
  ASSERT_EQ(checked.status, 200);
  auto answer = nlohmann::json::parse(checked.body);
  ASSERT_TRUE(answer.contains("ok")) << answer;
  EXPECT_EQ(answer["ok"]["version"], "0.3.0");
  EXPECT_EQ(answer["ok"]["body"], "Novidades da versao");
  // The program on disk is read between the two steps, because after the install this could no
  // longer be told.
  EXPECT_EQ(read_file(program_), kOldProgram) << "a check must not install anything";

  auto lines = install();
  ASSERT_GE(lines.size(), 4u);  // started, at least one chunk, finished, outcome
  EXPECT_EQ(lines.front(),
            (nlohmann::json{{"event", "Started"}, {"data", {{"contentLength", package_.size()}}}}));
  std::uint64_t received = 0;
  // Skips the first line and the last two, the finish and the outcome. With 4 lines only i = 1 is
  // visited; with 6 lines, 1 to 3.
  for (size_t i = 1; i + 2 < lines.size(); ++i) {
    ASSERT_EQ(lines[i]["event"], "Progress") << lines[i];
    received += lines[i]["data"]["chunkLength"].get<std::uint64_t>();
  }
  // The chunk lengths must add up to the whole package, so a lost or repeated progress event shows
  // here whatever the size of the chunks.
  EXPECT_EQ(received, package_.size());
  EXPECT_EQ(lines[lines.size() - 2], (nlohmann::json{{"event", "Finished"}}));
  EXPECT_EQ(lines.back(), (nlohmann::json{{"ok", nullptr}}));
  EXPECT_EQ(files_in(folder_.path()), new_programs());
}

TEST_F(WebUpdateTest, ABadlySignedPackageIsRefusedWithItsReasonAndNothingIsReplaced) {
  struct Case {
    const char* name;
    // A function, so that the signature is made inside the loop, just before it is offered.
    std::function<std::string()> signature;
    const char* error;
  };
  // The first signature covers the right bytes with a key the updater was not given; the second
  // uses the right key over the package plus one more byte. Each must give its own error text.
  const Case cases[] = {
      {"another key", [this] { return other_signer_->sign(package_); }, msg::kWrongKey},
      {"other bytes", [this] { return signer_->sign(package_ + "x"); },
       msg::kPackageSignatureMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    offer(c.signature());
    auto checked = nlohmann::json::parse(check().body);
    // The check still reports the version: a bad signature comes to light only at the install.
    ASSERT_EQ(checked["ok"]["version"], "0.3.0") << checked;

    // install() also waits for "Finished" here, so the package is expected to be fetched in full
    // before it is refused.
    auto lines = install();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (nlohmann::json{{"err", c.error}}));
    EXPECT_EQ(files_in(folder_.path()), old_programs())
        << "a program changed or something was written beside them";
  }
}

TEST_F(WebUpdateTest, AnInstallWithoutAnOfferFailsWithItsReason) {
  // One line only: the answer itself, with no download events before it.
  const std::vector<nlohmann::json> expected = {{{"err", msg::kNothingToInstall}}};
  EXPECT_EQ(install(false), expected);
  EXPECT_EQ(read_file(program_), kOldProgram);
}
