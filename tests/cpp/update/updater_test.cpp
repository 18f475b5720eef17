// Needs POSIX: mkdtemp (signing.hpp)

// The whole update against a loopback server: check the configured manifest, download the
// package with progress, verify it and replace a copy of both programs.
#include "update/updater.hpp"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "signing.hpp"
#include "support/test_server.hpp"
#include "update/messages.hpp"

using ondalume::OrderedJson;
using namespace ondalume::update;
using testing_support::Connection;
using testing_support::http_response;
using testing_support::Request;
using testing_support::TestServer;
using update_testing::files_in;
using update_testing::install_old_programs;
using update_testing::kOldProgram;
using update_testing::make_package;
using update_testing::new_program;
using update_testing::new_programs;
using update_testing::old_programs;
using update_testing::read_file;
using update_testing::Signer;
using update_testing::tar_gz;
using update_testing::TempDir;
using update_testing::write_file;
namespace fs = std::filesystem;
namespace msg = ondalume::update::messages;

namespace {

// The nested braces become JSON objects because each inner list is a pair starting with a string.
// Only the Linux key is present, so these tests suit a build that looks for that key.
std::string manifest(const std::string& version, const std::string& url,
                     const std::string& signature) {
  nlohmann::json m = {{"version", version},
                      {"notes", "Novidades da versao"},
                      {"pub_date", "2026-12-01T10:00:00Z"},
                      {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}};
  return m.dump();
}

// A test sets what the server answers with route() or offer(), then runs an Updater from
// make_updater() against it and looks at the folder. The folder, server and package are new for
// each test; only the two key pairs are shared.
class UpdaterFlow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    signer_ = new Signer();
    other_signer_ = new Signer();
  }
  static void TearDownTestSuite() {
    delete signer_;
    delete other_signer_;
  }

  void SetUp() override { write_old_programs(); }

  // Also called in the middle of a test, to put the old contents back after an install.
  void write_old_programs() { install_old_programs(folder_.path()); }

  // What the server answers for a path; unknown paths get 404.
  void route(const std::string& path, std::function<void(Connection&)> answer) {
    // The server's handler reads routes_ under the same mutex. A second call for a path replaces
    // its answer, which lets a test change what the server says between two requests.
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(answer);
  }
  void route(const std::string& path, const std::string& body) {
    // The body is captured by copy, since the answer is sent after this call has returned.
    route(path, [body](Connection& c) { c.write(http_response(200, body)); });
  }
  // The manifest offers version 0.3.0 at /pacote with the given signature.
  void offer(const std::string& signature) {
    // The address has to be built here because it depends on where the server is listening.
    route("/latest.json", manifest("0.3.0", server_.base_url() + "/pacote", signature));
  }

  // The key is that of signer_, so anything signed by other_signer_ must be refused. No version is
  // set, so the tests rely on the updater's own being at least 0.2.8 and below 0.3.0.
  Updater make_updater() {
    UpdaterSettings settings;
    settings.manifest_address = server_.base_url() + "/latest.json";
    settings.public_key = signer_->public_key();
    settings.executable = program_;
    settings.package_fetch.timeouts.overall = std::chrono::seconds(20);
    return Updater(settings);
  }

  // In the order of arrival, so a test can also show that something was never requested.
  std::vector<std::string> requested_paths() const {
    std::vector<std::string> paths;
    for (const auto& r : server_.requests()) paths.push_back(r.target);
    return paths;
  }

  void expect_programs_untouched() {
    // Compares names and bytes of everything in the folder, but not the permissions.
    EXPECT_EQ(files_in(folder_.path()), old_programs())
        << "a program changed or something was written beside them";
  }

  static Signer* signer_;
  static Signer* other_signer_;
  // The members from here on are initialised in this order, and it matters: program_ needs
  // folder_, and server_ comes last because its handler uses mutex_ and routes_. Being last, it is
  // also destroyed first, while both still exist.
  const std::string package_ = make_package();
  TempDir folder_;
  const fs::path program_ =
      folder_.path() / "ondalume";  // the running program, its twins beside it
  std::mutex mutex_;
  std::map<std::string, std::function<void(Connection&)>> routes_;
  TestServer server_{[this](const Request& request, Connection& c) {
    // The answer is copied out under the lock and run after it is released. A slow one, such as
    // the 3-second pause in the last test, would otherwise block route() in the meantime.
    std::function<void(Connection&)> answer;
    {
      std::lock_guard lock(mutex_);
      auto it = routes_.find(request.target);
      if (it != routes_.end()) answer = it->second;
    }
    if (answer) {
      answer(c);
    } else {
      c.write(http_response(404, "nao encontrado", {}, "Not Found"));
    }
  }};
};
Signer* UpdaterFlow::signer_ = nullptr;
Signer* UpdaterFlow::other_signer_ = nullptr;

}  // namespace

TEST_F(UpdaterFlow, InstallsASignedPackageInPlaceOfTheProgramWithProgressEvents) {
  for (bool size_announced : {true, false}) {
    SCOPED_TRACE(size_announced ? "size announced" : "size unknown");
    // The first pass leaves the new programs installed; without this the second would prove
    // nothing.
    write_old_programs();
    if (size_announced) {
      route("/pacote", package_);
    } else {
      route("/pacote", [this](Connection& c) {  // the end of the body is the end of the connection
        // No Content-Length is sent, so the updater cannot know the size beforehand.
        c.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        c.write(package_);
      });
    }
    offer(signer_->sign(package_));
    Updater updater = make_updater();

    auto checked = updater.check(std::chrono::milliseconds(5000));
    ASSERT_TRUE(checked.ok()) << checked.error();
    ASSERT_TRUE(checked.value());
    // In its JSON form an offer has the manifest's notes as body and its pub_date as date; the
    // package's address and signature are left out.
    EXPECT_EQ(OrderedJson(*checked.value()), (OrderedJson{{"version", "0.3.0"},
                                                          {"body", "Novidades da versao"},
                                                          {"date", "2026-12-01T10:00:00Z"}}));
    EXPECT_EQ(read_file(program_), kOldProgram) << "a check must not install anything";

    std::vector<OrderedJson> events;
    auto installed =
        updater.download_and_install([&](const DownloadEvent& e) { events.emplace_back(e); });
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(files_in(folder_.path()), new_programs())
        << "a program was not replaced or a temporary was left";
    // The new files must be executable like the ones they replace, whatever mode they were first
    // written with.
    for (const auto& [name, bytes] : new_programs())
      EXPECT_EQ(fs::status(folder_.path() / name).permissions() & fs::perms::all, fs::perms(0755))
          << name;

    // At least two Progress events are expected: the three programs carry 150,000 random bytes
    // each, which gzip cannot shrink.
    ASSERT_GE(events.size(), 4u);  // started, several chunks, finished
    EXPECT_EQ(events.front(),
              (OrderedJson{{"event", "Started"},
                           {"data",
                            {{"contentLength", size_announced ? OrderedJson(package_.size())
                                                              : OrderedJson(nullptr)}}}}));
    EXPECT_EQ(events.back(), (OrderedJson{{"event", "Finished"}}));
    uint64_t received = 0;
    // Skips the first and last events. Writing i + 1 < size() avoids subtracting from an unsigned
    // size.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
      ASSERT_EQ(events[i]["event"], "Progress");
      received += events[i]["data"]["chunkLength"].get<uint64_t>();
    }
    // The lengths add up to the package, so each event reports its own chunk and not a running
    // total.
    EXPECT_EQ(received, package_.size());
  }
}

TEST_F(UpdaterFlow, APackageThatFailsVerificationIsNeverInstalled) {
  // The package itself is good throughout; only the signature in the manifest changes from case to
  // case.
  route("/pacote", package_);
  const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
      {"signed by another key", {other_signer_->sign(package_), msg::kWrongKey}},
      {"signature of another package",
       {signer_->sign("outro pacote"), msg::kPackageSignatureMismatch}},
      {"legacy signature of another package",
       {signer_->sign(package_ + "x", true), msg::kPackageSignatureMismatch}},
      {"not a signature", {"bm90IGEgc2lnbmF0dXJl", msg::kMalformedSignature}},
  };
  for (const auto& [name, signature_and_error] : cases) {
    SCOPED_TRACE(name);
    offer(signature_and_error.first);
    // A new Updater for each case, so that no offer is carried over from the one before.
    Updater updater = make_updater();
    ASSERT_TRUE(updater.check().ok());
    // Passing nullptr means that nobody listens to the events; the download must work all the
    // same.
    auto installed = updater.download_and_install(nullptr);
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error(), signature_and_error.second);
    expect_programs_untouched();
  }
}

TEST_F(UpdaterFlow, ASignedPackageWithoutEveryProgramReplacesNone) {
  TempDir only;
  write_file(only.path() / "ondalume", new_program("ondalume"));
  const std::string half = tar_gz(only.path(), {"ondalume"});
  route("/pacote", half);
  // The signature is genuine for this archive, so the refusal can only come from its contents.
  offer(signer_->sign(half));
  Updater updater = make_updater();
  ASSERT_TRUE(updater.check().ok());
  auto installed = updater.download_and_install(nullptr);
  ASSERT_FALSE(installed.ok());
  // Two programs are missing, and the error names the first one in package order.
  EXPECT_EQ(installed.error(),
            std::string(msg::kBadPackage) + msg::kPackageMissingProgram + "ondalume-web");
  expect_programs_untouched();
}

TEST_F(UpdaterFlow, AFailedDownloadLeavesTheProgramAlone) {
  offer(signer_->sign(package_));
  route("/pacote", [this](Connection& c) {  // announces the whole package, sends half, hangs up
    c.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(package_.size()) + "\r\n\r\n");
    // The body ends before the announced length, which is how the cut can be told from a complete
    // download.
    c.write(package_.substr(0, package_.size() / 2));
  });
  Updater updater = make_updater();
  ASSERT_TRUE(updater.check().ok());
  auto cut = updater.download_and_install(nullptr);
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().rfind(msg::kDownloadFailed, 0), 0u) << cut.error();
  expect_programs_untouched();

  // The same Updater is used without another check. The expected HTTP error, and not
  // kNothingToInstall, shows that a failed download keeps the offer.
  route("/pacote",
        [](Connection& c) { c.write(http_response(500, "erro", {}, "Internal Server Error")); });
  EXPECT_EQ(updater.download_and_install(nullptr).error(),
            msg::kDownloadFailed + msg::http_status(500));
  expect_programs_untouched();
}

TEST_F(UpdaterFlow, InstallsOnlyWhatTheLastCheckOffered) {
  route("/pacote", package_);
  Updater updater = make_updater();
  // No check has been made yet, so there is no offer to install, although the server has the
  // package ready.
  EXPECT_EQ(updater.download_and_install(nullptr).error(), msg::kNothingToInstall);

  offer(signer_->sign(package_));
  ASSERT_TRUE(updater.check().ok());
  // The manifest now gives a version that is not newer. The check succeeds without an offer, and
  // that must also drop the one found before.
  route("/latest.json", manifest("0.2.8", server_.base_url() + "/pacote", signer_->sign(package_)));
  auto current = updater.check();
  ASSERT_TRUE(current.ok()) << current.error();
  EXPECT_FALSE(current.value());
  EXPECT_EQ(updater.download_and_install(nullptr).error(), msg::kNothingToInstall);
  // Two manifest reads and no /pacote: both refusals came before any download.
  EXPECT_EQ(requested_paths(), (std::vector<std::string>{"/latest.json", "/latest.json"}));
  expect_programs_untouched();
}

TEST_F(UpdaterFlow, ACheckReadsOnlyTheConfiguredAddressAndFailsWhenItDoesNotAnswer) {
  // A redirect is not followed: the manifest it points to is never read.
  route("/latest.json", [this](Connection& c) {
    c.write(http_response(302, "", {{"Location", server_.base_url() + "/outro.json"}}, "Found"));
  });
  // This would be a valid offer of 9.0.0, so following the redirect would turn the expected
  // failure into a success.
  route("/outro.json", manifest("9.0.0", server_.base_url() + "/pacote", signer_->sign(package_)));
  Updater updater = make_updater();
  auto redirected = updater.check();
  ASSERT_FALSE(redirected.ok());
  EXPECT_EQ(redirected.error(), msg::kManifestFetchFailed + msg::http_status(302));
  EXPECT_EQ(requested_paths(), std::vector<std::string>{"/latest.json"});

  // The server stays silent ten times longer than the 300 ms the check allows, so the time limit
  // has to end the wait.
  route("/latest.json", [](Connection& c) { c.pause_ms(3000); });
  auto silent = updater.check(std::chrono::milliseconds(300));
  ASSERT_FALSE(silent.ok());
  EXPECT_EQ(silent.error().rfind(msg::kManifestFetchFailed, 0), 0u) << silent.error();

  // The server answers normally here, so the error must come from reading the manifest and not
  // from fetching it.
  route("/latest.json", "<html>manutencao</html>");
  auto garbage = updater.check();
  ASSERT_FALSE(garbage.ok());
  EXPECT_EQ(garbage.error().rfind(msg::kManifestNotJson, 0), 0u) << garbage.error();
  expect_programs_untouched();
}
