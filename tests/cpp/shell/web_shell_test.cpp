// The loopback web shell, started in this process and spoken to over raw HTTP: who it lets in,
// what it serves, and how calls and events travel between pages and the backend.
#include "shell/web/web_shell.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/commands.hpp"
#include "bridge/call_json.hpp"
#include "platform/program.hpp"
#include "shell/embedded/config.hpp"
#include "shell/file_serving.hpp"
#include "support/raw_http.hpp"
#include "support/run_program.hpp"
#include "support/test_server.hpp"

using namespace ondalume;
using shell_tests::exchange;
using shell_tests::OpenConnection;
using shell_tests::RawResponse;
namespace fs = std::filesystem;

namespace {

// The shell runs its loop on a second thread while the test thread plays the browser over sockets.
// Host and cookie are worked out from the port and secret once the shell has started, so the
// request helpers give usable text only after SetUp.
class WebShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 asks the system for any free port, so tests can run side by side. A failed start
    // leaves SetUp here, before the thread exists, which TearDown allows for.
    ASSERT_TRUE(shell_.start(0).ok());
    loop_ = std::thread([this] { shell_.run(); });
    host_ = "127.0.0.1:" + std::to_string(shell_.port());
    cookie_ = "ondalume_" + std::to_string(shell_.port()) + "=" + shell_.secret();
  }
  void TearDown() override {
    if (!loop_.joinable()) return;  // skipped before it started
    // quit() has to come before join(), because the thread ends only when run() returns. A
    // std::thread still joinable at its destruction would terminate the whole test program.
    shell_.quit();
    loop_.join();
  }

  // A request as the page sends it: our host, our cookie, plus `extra` header lines.
  std::string request(const std::string& method, const std::string& target,
                      const std::string& extra = "", const std::string& body = "") const {
    // "Connection: close" is what lets exchange() finish: it reads until the server closes.
    // `extra` must hold complete lines, each with its own \r\n, since the blank line is added
    // straight after it.
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: " + host_ +
                       "\r\nCookie: " + cookie_ + "\r\nConnection: close\r\n" + extra;
    // With no body there is no Content-Length either, so a caller that appends a body by hand must
    // put that header in `extra`.
    if (!body.empty())
      text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
              "\r\n";
    return text + "\r\n" + body;
  }
  RawResponse get(const std::string& target, const std::string& extra = "") const {
    return exchange(shell_.port(), request("GET", target, extra));
  }
  RawResponse post(const std::string& target, const nlohmann::json& body) const {
    return exchange(shell_.port(), request("POST", target, "", body.dump()));
  }
  // A command that fails still answers 200, with its text under "err", so the status check holds
  // for failures too. A body that is not JSON makes parse() throw, which fails the test.
  nlohmann::json invoke(const std::string& cmd, const nlohmann::json& args) const {
    auto response = post("/__ondalume/invoke", {{"cmd", cmd}, {"args", args}});
    EXPECT_EQ(response.status, 200);
    return nlohmann::json::parse(response.body);
  }
  // Waiting for the stream's first comment line makes sure the shell has opened it before the test
  // causes an event. The connection stays open until the returned object is destroyed.
  std::unique_ptr<OpenConnection> listen_as(const std::string& label) const {
    auto stream = std::make_unique<OpenConnection>(
        shell_.port(), request("GET", "/__ondalume/events?label=" + label));
    EXPECT_NE(stream->read_until(": ondalume\n\n"), "") << "the event stream did not open";
    return stream;
  }

  // The table and the context come before shell_, which is built from them, and so are destroyed
  // after it. Tests also act on app_ directly, emitting events and granting files that the running
  // shell must see.
  CommandTable table_ = build_command_table();
  AppContext app_;
  web::WebShell shell_{table_, app_, [] {}};
  std::thread loop_;
  std::string host_;
  std::string cookie_;
};

}  // namespace

TEST_F(WebShellTest, ThePrintedAddressCarriesA256BitSecretAndTradesItForAStrictCookie) {
  EXPECT_EQ(shell_.address(), "http://" + host_ + "/?k=" + shell_.secret());
  // 64 hexadecimal digits at 4 bits each make the 256 bits.
  EXPECT_EQ(shell_.secret().size(), 64u);
  EXPECT_EQ(shell_.secret().find_first_not_of("0123456789abcdef"), std::string::npos);

  // Written by hand because request() would add the cookie, and a first visit has none. "mini=1"
  // stands before the secret to show that the redirect drops only "k" and keeps the rest of the
  // query.
  auto response =
      exchange(shell_.port(), "GET /?mini=1&k=" + shell_.secret() + " HTTP/1.1\r\nHost: " + host_ +
                                  "\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(response.status, 303);
  EXPECT_EQ(response.header("location"),
            "http://" + host_ + "/?mini=1");  // the secret leaves the address bar
  // The whole header is compared, so a changed or reordered attribute fails here. HttpOnly keeps
  // page scripts from reading the cookie; SameSite=Strict stops browsers from sending it with
  // requests that other sites start.
  EXPECT_EQ(response.header("set-cookie"), cookie_ + "; Path=/; HttpOnly; SameSite=Strict");
}

TEST_F(WebShellTest, RequestsWithoutTheSecretOrFromElsewhereAreRefused) {
  const std::string port = std::to_string(shell_.port());
  // "toggle" serves as a marker: no other call in this test uses it, so finding it in the event
  // stream would mean that the refused call ran.
  const std::string invoke_body = R"({"cmd":"mini_player_action","args":{"action":"toggle"}})";
  // Unlike request(), this adds no cookie, so each row spells out the host and the credentials it
  // brings.
  auto raw = [&](const std::string& host, const std::string& extra,
                 const std::string& target = "/") {
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n" + extra +
           "\r\n";
  };
  // The rows fall into two groups. A missing or wrong secret gives 401; a wrong Host or Origin
  // gives 403 even though the right secret or cookie comes with it.
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"no secret at all", raw(host_, ""), 401},
      {"a wrong secret in the address", raw(host_, "", "/?k=" + std::string(64, '0')), 401},
      {"a wrong cookie",
       raw(host_, "Cookie: ondalume_" + port + "=" + std::string(64, 'a') + "\r\n"), 401},
      {"the cookie of another port", raw(host_, "Cookie: ondalume_1=" + shell_.secret() + "\r\n"),
       401},
      {"the secret with a rebinding host name",
       raw("attacker.example:" + port, "", "/?k=" + shell_.secret()), 403},
      {"localhost instead of the address", raw("localhost:" + port, "Cookie: " + cookie_ + "\r\n"),
       403},
      {"another port in Host", raw("127.0.0.1:1", "Cookie: " + cookie_ + "\r\n"), 403},
      {"a bridge call from another origin",
       request("POST", "/__ondalume/invoke",
               "Origin: http://127.0.0.1:1\r\nContent-Length: " +
                   std::to_string(invoke_body.size()) + "\r\n") +
           invoke_body,
       403},
      {"an event stream for a page of another site",
       request("GET", "/__ondalume/events?label=main", "Origin: https://attacker.example\r\n"),
       403},
  };
  // The page listens before the refused requests are sent; opened later, it could miss an event
  // that one of them caused.
  auto main_page = listen_as("main");
  for (const auto& c : cases) {
    auto response = exchange(shell_.port(), c.request);
    EXPECT_EQ(response.status, c.status) << c.what;
    EXPECT_EQ(response.body.find("<html"), std::string::npos) << c.what;
    EXPECT_EQ(response.header("set-cookie"), "") << c.what;
  }
  // The refused call did nothing: the first event the page sees is one sent afterwards.
  invoke("mini_player_action", {{"action", "next"}});
  // read_until() returns everything since the stream opened, so the text also covers the time of
  // the refused calls.
  auto seen = main_page->read_until("\"next\"");
  // An empty text means that "next" never came. It must stop the test, because the search for
  // "toggle" would succeed on it without proving anything.
  ASSERT_NE(seen, "");
  EXPECT_EQ(seen.find("toggle"), std::string::npos);
}

TEST_F(WebShellTest, TheDocumentCarriesThePolicyAndLoadsTheBridgeBeforeTheUi) {
  auto response = get("/?mini=1");
  ASSERT_EQ(response.status, 200);
  // The expected policy is built from the context's endpoints and this shell's own origin, port
  // included, so the header has to match exactly.
  EXPECT_EQ(response.header("content-security-policy"),
            policy_header(build_app_config(app_.endpoints).policy, "http://" + host_));
  const auto& page = response.body;
  EXPECT_NE(page.find("lang=\"pt-BR\""), std::string::npos);
  auto bridge = page.find("<script src=\"/__ondalume/bridge.js\"></script>");
  // Searching from one past the bridge's tag finds the next script. If the bridge is missing, npos
  // + 1 wraps to 0, and the assertion below ends the test before the two positions are compared.
  auto ui_script = page.find("<script", bridge + 1);
  ASSERT_NE(bridge, std::string::npos);
  // The bridge's tag has neither async nor defer, so it runs as soon as the parser reaches it;
  // standing first in the page is what puts it ahead of the UI.
  EXPECT_LT(bridge, ui_script);
  EXPECT_EQ(get("/some/view").body, page);  // the UI's own routes get the document too

  auto script = get("/__ondalume/bridge.js");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.header("content-type"), "text/javascript; charset=utf-8");
  EXPECT_NE(script.body.find("window.__ONDALUME__"), std::string::npos);
  // dump() gives the address quoted and escaped as JSON, which is the form the script has to
  // contain.
  EXPECT_NE(script.body.find(nlohmann::json(app_.endpoints.api).dump()), std::string::npos);
}

TEST_F(WebShellTest, CallsReachTheCommandTableAndAnswerWithResultOrErrorText) {
  // Command names are matched by exact case, and the error repeats the name as it was sent.
  EXPECT_EQ(invoke("Mini_Player_Action", {}),
            (nlohmann::json{{"err", "comando Mini_Player_Action nao encontrado"}}));
  EXPECT_EQ(invoke("mini_player_action", {{"action", "Stop"}}),
            (nlohmann::json{{"err", "Controle desconhecido"}}));
  // A command with nothing to return still answers "ok", holding null, so a caller can tell
  // success from failure by the member's name alone.
  EXPECT_EQ(invoke("mini_player_action", {{"action", "pin"}, {"value", 1}}),
            (nlohmann::json{{"ok", nullptr}}));
  auto argument_error = invoke("mini_player_action", {{"value", 1}});
  EXPECT_NE(argument_error["err"].get<std::string>().find("`action`"), std::string::npos);
  // A body that is no proper call is refused with 400, unlike a command's own failure, which is a
  // 200 with "err". The three requests cover a missing name, a name that is not text, and broken
  // JSON.
  EXPECT_EQ(post("/__ondalume/invoke", {{"args", {}}}).status, 400);
  EXPECT_EQ(post("/__ondalume/invoke", {{"cmd", 7}}).status, 400);
  EXPECT_EQ(exchange(shell_.port(), request("POST", "/__ondalume/invoke", "", "{not json")).status,
            400);
}

TEST_F(WebShellTest, AsynchronousCallsAnswerWhenTheirTaskFinishes) {
  // get_metadata runs on a task; a refused address answers quickly with its error text.
  auto answer = invoke("get_metadata", {{"streamUrl", "http://127.0.0.1:1/stream"}});
  // Checked first because operator[] on a missing member would add a null one. Only the presence
  // and type of the error count, so its wording can change without breaking this test.
  ASSERT_TRUE(answer.contains("err")) << answer;
  EXPECT_TRUE(answer["err"].is_string());
}

TEST_F(WebShellTest, EventsReachOnlyThePagesOfTheirWindow) {
  // Both streams are open before anything is sent; otherwise an event missing from one of them
  // would say nothing about where it was routed.
  auto main_page = listen_as("main");
  auto mini_page = listen_as("mini");

  EXPECT_EQ(invoke("mini_player_action", {{"action", "volume"}, {"value", 0.5}}),
            (nlohmann::json{{"ok", nullptr}}));
  EXPECT_NE(
      main_page->read_until(
          R"(data: {"event":"mini-player-action","payload":{"action":"volume","value":0.5}})"),
      "");

  // An emit is acknowledged with 204 and no body; its effect shows only on the target's stream.
  EXPECT_EQ(
      post("/__ondalume/emit",
           {{"target", "mini"}, {"event", "mini-player-state"}, {"payload", {{"playing", true}}}})
          .status,
      204);
  EXPECT_NE(
      mini_page->read_until(R"(data: {"event":"mini-player-state","payload":{"playing":true}})"),
      "");

  // An event for every window arrives after those, so each page has seen all it will.
  app_.events.emit("tray-toggle-playback", std::nullopt, nullptr);
  // Both texts hold all that arrived since the streams opened, so the two searches below would
  // also find an event delivered to the wrong page before this one.
  auto main_seen = main_page->read_until("tray-toggle-playback");
  auto mini_seen = mini_page->read_until("tray-toggle-playback");
  EXPECT_EQ(main_seen.find("mini-player-state"), std::string::npos);
  EXPECT_EQ(mini_seen.find("mini-player-action"), std::string::npos);

  // In order: a target that is no window, a target that is not text, an event name that is null,
  // and an array where an object is expected.
  for (const nlohmann::json& bad : {nlohmann::json{{"target", "other"}, {"event", "x"}},
                                    nlohmann::json{{"target", 5}, {"event", "x"}},
                                    nlohmann::json{{"target", "mini"}, {"event", nullptr}},
                                    nlohmann::json::array({"mini", "x"})})
    EXPECT_EQ(post("/__ondalume/emit", bad).status, 400) << bad;
  // An unknown label is refused at once instead of opening a stream that would get no window's
  // events.
  EXPECT_EQ(get("/__ondalume/events?label=desktop").status, 400);
}

// Each event carries its window's number, so a browser that connects again (it names the last
// one it had in Last-Event-ID) gets what came after it, and nothing twice.
TEST_F(WebShellTest, AnEventStreamThatConnectsAgainGetsTheEventsAfterTheLastItHad) {
  auto first = listen_as("main");
  // Numbering starts at 1 for the window, so "one" gets id 1 and "two" gets id 2. A page that
  // names 1 as its last must then receive only "two".
  app_.events.emit("one", std::nullopt, 1);
  app_.events.emit("two", std::nullopt, 2);
  // Seeing "two" here proves that both events were numbered before the second connection opens, so
  // that connection can get "two" only as a replay.
  EXPECT_NE(first->read_until("id: 2\ndata: {\"event\":\"two\",\"payload\":2}\n\n"), "");
  OpenConnection again(shell_.port(),
                       request("GET", "/__ondalume/events?label=main", "Last-Event-ID: 1\r\n"));
  // The text runs from the start of the stream, so a repeated "one" would stand in it ahead of
  // "two".
  const std::string seen = again.read_until("\"two\"");
  EXPECT_NE(seen, "");
  EXPECT_EQ(seen.find("\"one\""), std::string::npos);
}

TEST_F(WebShellTest, APageEventReachesTheOtherWindowInThePagesOwnMemberOrder) {
  auto mini_page = listen_as("mini");
  // The body is put together as text because nlohmann::json sorts members by name, which would
  // destroy the order under test before it was sent.
  auto emit = [this](const std::string& event, const std::string& payload) {
    return exchange(shell_.port(), request("POST", "/__ondalume/emit", "",
                                           R"({"target":"mini","event":")" + event +
                                               R"(","payload":)" + payload + "}"));
  };
  // The members are not in alphabetical order, so a relay that sorted them would give a different
  // text.
  const std::string state =
      R"({"name":"Radio","logo":"","metadata":"Ao vivo","playing":true,"loading":false,"volume":0.72})";
  EXPECT_EQ(emit("mini-player-state", state).status, 204);
  EXPECT_NE(mini_page->read_until(R"(data: {"event":"mini-player-state","payload":)" + state + "}"),
            "");

  // Reading an object in order slows with the square of its width, so a wider one is refused.
  auto object_of = [](int members) {
    // OrderedJson keeps the order of insertion: k0, k1, k2 and so on to k10, where sorting by name
    // would put k10 before k2. Three members give {"k0":0,"k1":1,"k2":2}.
    OrderedJson object = OrderedJson::object();
    for (int i = 0; i < members; ++i) object["k" + std::to_string(i)] = i;
    return object.dump();
  };
  // The limit is inclusive: an object of exactly this width is relayed, and one member more is
  // refused below.
  EXPECT_EQ(emit("widest", object_of(kWidestRelayedObject)).status, 204);
  EXPECT_NE(mini_page->read_until(object_of(kWidestRelayedObject) + "}"), "");
  // The wide object sits inside a payload with the single member "a", so the refusal shows that
  // nested objects are measured as well.
  auto refused = emit("too-wide", R"({"a":)" + object_of(kWidestRelayedObject + 1) + "}");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, "pedido inválido: objeto JSON com membros demais");
}

// Adds a folder with one granted file, one file that is not granted and a link to the latter, so a
// test can ask for neighbours of the granted path.
class WebShellFiles : public WebShellTest {
 protected:
  void SetUp() override {
    WebShellTest::SetUp();
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    dir_ =
        fs::temp_directory_path() / ("ondalume-webshell-" + std::to_string(current_process_id()));
    fs::create_directories(dir_ / "sub");
    // Byte i holds i % 251, so bytes 100 to 199 hold the values 100 to 199, and a range cut a few
    // bytes off would not compare equal.
    for (int i = 0; i < 1000; ++i) bytes_ += static_cast<char>(i % 251);
    // The space and the accented letters force the address to be percent-encoded. The temporary
    // stream closes at the end of the statement, so the bytes are on disk before any request.
    std::ofstream(dir_ / "Gravação 1.mp3", std::ios::binary) << bytes_;
    std::ofstream(dir_ / "secret.txt") << "not granted";
    // Wine makes no symbolic links; the asset scope's own tests cover them on Linux.
    std::error_code no_links;
    // With an error_code the call does not throw where links cannot be made. The path then names
    // nothing, and the 403 expected for it stays the same.
    fs::create_symlink(dir_ / "secret.txt", dir_ / "sub" / "link.mp3", no_links);
    app_.assets.grant(dir_ / "Gravação 1.mp3");
  }
  void TearDown() override {
    // The shell stops before the folder goes, so no request is still reading a file while it is
    // removed.
    WebShellTest::TearDown();
    fs::remove_all(dir_);
  }
  std::string address(const fs::path& path) const {
    return "/__ondalume/file" + url_path_for(path);
  }

  fs::path dir_;
  std::string bytes_;
};

TEST_F(WebShellFiles, AGrantedFileIsServedWholeOrByRange) {
  auto whole = get(address(dir_ / "Gravação 1.mp3"));
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.header("content-type"), "audio/mpeg");
  EXPECT_EQ(whole.header("accept-ranges"), "bytes");
  EXPECT_EQ(whole.body, bytes_);

  // Both ends of a byte range are included: 100-199 is 100 bytes, hence substr(100, 100).
  auto part = get(address(dir_ / "Gravação 1.mp3"), "Range: bytes=100-199\r\n");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.header("content-range"), "bytes 100-199/1000");
  EXPECT_EQ(part.body, bytes_.substr(100, 100));

  // The last byte is number 999, so a range starting at 1000 has nothing to send; the answer then
  // gives only the size, with "*" in place of the range.
  auto beyond = get(address(dir_ / "Gravação 1.mp3"), "Range: bytes=1000-\r\n");
  EXPECT_EQ(beyond.status, 416);
  EXPECT_EQ(beyond.header("content-range"), "bytes */1000");
}

TEST_F(WebShellFiles, OnlyTheExactGrantedPathIsServed) {
  const std::string granted = url_path_for(dir_ / "Gravação 1.mp3");
  const std::string folder = url_path_for(dir_);
  // 403: the path is well formed but not granted; 400: the address itself is refused. ("/../"
  // is resolved before the address is read, as browsers do before sending; what is left must
  // still be granted exactly. An encoded separator is never one.)
  const struct {
    // The row ending in "Grava%C3%A7%C3%A3o%201.mp3" would decode to the granted file itself, yet
    // it gets 400, because its separators are encoded.
    std::string target;
    int status;
  } cases[] = {
      {address(dir_ / "secret.txt"), 403},        // same folder, not granted
      {address(dir_ / "sub" / "link.mp3"), 403},  // a link to a file not granted, or nothing
      {address(dir_), 403},                       // the folder itself
      {"/__ondalume/file" + folder + "/sub/../secret.txt", 403},
      {"/__ondalume/file" + folder + "/sub/%2e%2e/secret.txt", 403},
      {"/__ondalume/file" + folder + "/sub%2F..%2Fsecret.txt", 400},
      {"/__ondalume/file" + folder + "%2Fsecret.txt", 400},
      {"/__ondalume/file" + folder + "%2Fsub%2F%2E%2E%2FGrava%C3%A7%C3%A3o%201.mp3", 400},
      {"/__ondalume/file" + folder + "//secret.txt", 400},
  };
  for (const auto& c : cases) {
    auto response = get(c.target);
    EXPECT_EQ(response.status, c.status) << c.target;
    // "not granted" is the content of secret.txt, so this catches its bytes in an answer even when
    // the status is the expected one.
    EXPECT_EQ(response.body.find("not granted"), std::string::npos) << c.target;
  }
  // The granted path still works when its address is put together as in the rows above, so their
  // refusals come from the paths and not from the way they were written.
  EXPECT_EQ(get("/__ondalume/file" + granted).status, 200);
}

TEST(WebShellStart, ABusyPortIsAClearErrorForTheShellAndTheProgram) {
  // Its handler does nothing; the server is here only to hold the port, and must live until the
  // program below has run.
  testing_support::TestServer occupant(
      [](const testing_support::Request&, testing_support::Connection&) {});
  const std::string port = std::to_string(occupant.port());

  CommandTable table = build_command_table();
  AppContext app;
  web::WebShell shell(table, app, [] {});
  auto started = shell.start(occupant.port());
  ASSERT_FALSE(started.ok());
  // rfind(text, 0) == 0 tests for a prefix. What follows the last colon is the reason, which is
  // left open.
  EXPECT_EQ(started.error().rfind("nao foi possivel escutar em 127.0.0.1:" + port + ": ", 0), 0u)
      << started.error();

  // The same clash once more through the real program as its own process, where the error has to
  // show up as an exit code and a line on stderr.
  auto run = testing_support::run_ondalume({"--serve", "--port", port});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");  // no address is printed for a server that is not there
  EXPECT_NE(run.err.find("nao foi possivel escutar em 127.0.0.1:" + port), std::string::npos)
      << run.err;
}
