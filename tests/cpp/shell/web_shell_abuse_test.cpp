// The web shell as its own process (`ondalume --serve` in a temporary home) under abuse and
// load: ten thousand requests of every wrong kind, and many right ones, from four clients at
// once, each answered by a refusal or an error and never by a crash, a hang or memory that
// keeps growing; the limits that keep it so; and fifty pages calling commands at once, each
// getting its own answers.
// Needs POSIX: `ondalume --serve` as a child (posix_spawn, signals), its memory read from /proc
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <latch>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "served_shell.hpp"
#include "shell/file_serving.hpp"
#include "support/icy_server.hpp"
#include "support/raw_http.hpp"

using shell_tests::KeptConnection;
using shell_tests::OpenConnection;
using shell_tests::RawResponse;
using shell_tests::ServedShell;
using testing_support::IcyBlock;
using testing_support::IcyServer;
using testing_support::IcyStream;
using json = nlohmann::json;
using ondalume::url_path_for;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kSeed = 20240611;
// The totals below are divided by this number, so they should stay multiples of it.
constexpr int kWorkers = 4;  // clients, each a thread offering keep-alive connections
// Part of `kRequests`, not added to it: 250 probes for each of the 4 workers first, then (10000 -
// 1000) / 4 = 2250 each.
constexpr int kWarmUpRequests = 1000;
constexpr int kRequests = 10000;
// What the program may grow by over the requests after the warm-up, in KiB.
constexpr long kGrowthBoundKib = 32 * 1024;
// AddressSanitizer holds freed memory in quarantine and pads every allocation, so in that
// build the server's resident memory says nothing about what it keeps (LeakSanitizer does).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryMeaningful = false;
#else
constexpr bool kResidentMemoryMeaningful = true;
#endif

// Nothing is expected to listen there, so a connection fails at once instead of waiting for a
// timeout.
constexpr const char* kDeadStream = "http://127.0.0.1:1/stream";

// `metaint` is the number of audio bytes between two metadata blocks. With 16 the title comes
// almost at once, which keeps metadata calls short.
IcyStream icy_stream(const std::string& station, const std::string& title, std::size_t rate) {
  IcyStream stream;
  stream.metaint = 16;
  stream.headers = {{"icy-name", station}};
  stream.blocks = {IcyBlock::text("StreamTitle='" + title + "';")};
  stream.bytes_per_second = rate;
  return stream;
}

// Writes the request exactly as given. A Content-Length is added only for a non-empty body and
// only when `with_length` is true; probes that declare their own length or send chunks pass false,
// or the request would carry two framings.
std::string request(const std::string& method, const std::string& target,
                    const std::vector<std::string>& headers, const std::string& body = "",
                    bool with_length = true) {
  std::string text = method + " " + target + " HTTP/1.1\r\n";
  for (const auto& line : headers) text += line + "\r\n";
  if (with_length && !body.empty())
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + body;
}

// The bytes as a test log can show them: escaped, and cut when long.
std::string shown(const std::string& bytes, std::size_t most = 300) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && out.size() < most; ++i) {
    // Unsigned, so that bytes from 0x80 up compare as large numbers and get escaped. The byte 0xff
    // becomes "\\xff": the high four bits pick the first digit, the low four the second.
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c < 0x20 || c >= 0x7f)
      out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else
      out += static_cast<char>(c);
  }
  return bytes.size() > most ? out + "... (" + std::to_string(bytes.size()) + " bytes)" : out;
}

// How a probe travels: over the worker's keep-alive connection; on a connection of its own
// whose sending half is closed after the request (for bodies that never end as declared); or
// as an event stream, read until the server's first comment.
enum class Way { KeepAlive, HangUp, Stream };

// One request together with the rule for its answer. `kind` only names it in failure messages;
// `bytes` go out unchanged, and `judge` returns the complaint to report.
struct Probe {
  Probe(std::string kind_, std::string bytes_, Way way_ = Way::KeepAlive)
      : kind(std::move(kind_)), bytes(std::move(bytes_)), way(way_) {}
  std::string kind;
  std::string bytes;
  Way way;
  // An answer to HEAD may declare a length but carries no body, so the reader has to be told not
  // to wait for one.
  bool head = false;
  std::function<std::string(const RawResponse&)> judge;  // "" when the answer is acceptable
};

// Returns "" when the status is among the allowed ones, otherwise a complaint naming the status
// that came.
std::string status_in(const RawResponse& response, std::initializer_list<int> allowed) {
  for (int status : allowed)
    if (response.status == status) return "";
  return "status " + std::to_string(response.status);
}

// Any answer of the server's own choosing: a refusal or an error, not a failure of its own.
std::string any_answer(const RawResponse& response) {
  // Status 0 stands for no answer at all; `timed_out` tells a server that kept silent from one
  // that closed the connection.
  if (response.status == 0)
    return response.timed_out ? "no answer (hang)" : "connection closed without an answer";
  // 501 and 505 are proper refusals of an unknown method or HTTP version. Other codes from 500 up,
  // such as 500 itself, count as a failure of the server.
  return response.status >= 500 && response.status != 501 && response.status != 505
             ? "status " + std::to_string(response.status)
             : "";
}

// A bridge answer: 200 and {"ok": value} or {"err": text}; the text, when `err` is given.
std::string bridge_answer(const RawResponse& response,
                          const std::optional<std::string>& err = std::nullopt) {
  if (response.status != 200) return "status " + std::to_string(response.status);
  // With false as the third argument the parser does not throw; unreadable text gives a discarded
  // value, which is not an object and so is reported on the next line.
  json answer = json::parse(response.body, nullptr, false);
  if (!answer.is_object() || answer.size() != 1) return "not an answer: " + shown(response.body);
  // A success is a complaint when an error was expected: an unknown command must not be answered
  // with "ok".
  if (answer.contains("ok")) return err ? "ok instead of the error " + *err : "";
  if (!answer.contains("err") || !answer["err"].is_string())
    return "not an answer: " + shown(response.body);
  return err && answer["err"] != *err ? "err " + shown(answer["err"].get<std::string>()) : "";
}

std::string refused_as_bad_request(const RawResponse& response) {
  return status_in(response, {400});
}

// Makes the probes of one worker from its own seed, so a failure comes back with the same seed.
class ProbeMaker {
 public:
  // Keeps a reference to the shell, which therefore has to outlive the maker. The address, port
  // and secret are read from it for each probe.
  ProbeMaker(std::uint64_t seed, const ServedShell& shell, std::string icy_url)
      : rng_(seed), shell_(shell), icy_url_(std::move(icy_url)) {}

  Probe next() {
    // The roll runs from 0 to 99 and each limit is the sum of the shares so far: 40 of 100 are
    // calls, 55 - 40 = 15 broken bodies, and the 9 from 91 up are page requests. Changing one
    // share moves the limits after it.
    const int roll = between(0, 99);
    if (roll < 40) return call();
    if (roll < 55) return broken_body();
    if (roll < 58) return deep();
    if (roll < 63) return emit();
    if (roll < 66) return update();
    if (roll < 74) return gate();
    if (roll < 82) return odd_method();
    if (roll < 89) return framing();
    if (roll < 91) return events();
    return page();
  }

 private:
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  // Both ends are included, which the indexes and switch cases below count on.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    // Needs at least one item: for an empty list the upper end would be -1.
    return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }

  std::vector<std::string> page_headers(const std::vector<std::string>& extra = {}) {
    // Other cookies of the same host travel in the same header, as browsers send them.
    const std::string cookies =
        chance(0.2) ? "tema=escuro; " + shell_.cookie() + "; ondalume_1=" + std::string(64, 'f')
                    : shell_.cookie();
    std::vector<std::string> lines{"Host: " + shell_.host(), "Cookie: " + cookies};
    if (chance(0.3)) lines.push_back("Origin: http://" + shell_.host());
    // Harmless extra headers of up to 4000 bytes: a valid request has to stay valid with them.
    if (chance(0.2))
      lines.push_back("X-" + word() + ": " +
                      std::string(static_cast<std::size_t>(between(0, 4000)), 'v'));
    if (chance(0.1)) lines.push_back("Accept: */*");
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
  }

  // Text with no '/' at all, so that no path made of it leaves the program's home folder.
  std::string text(int longest) {
    // Chosen to upset quoting, paths and addresses: quotes, a backslash, control characters,
    // multi-byte letters, a Unicode line separator and the signs that have a meaning in a URL.
    static const std::vector<std::string> pieces = {
        "a",  "b",  "Z",  "0",    "9",   " ", ".",   "-",      "_", "'", "\"",
        "\\", "\n", "\t", "\x01", "ção", "é", "🎵",   "\u2028", "%", "&", "=",
        ";",  "?",  "#",  ":",    "..",  "*", "mp3", ".mp3",   "{", "]"};
    std::string out;
    // `longest` counts pieces, not bytes, and zero pieces are possible, so the result may be
    // empty.
    for (int i = between(0, longest); i > 0; --i) out += pick(pieces);
    return out;
  }
  std::string word() { return "x" + std::to_string(between(0, 1 << 30)); }

  json value(int depth) {
    // Cases 7 and 8 make arrays and objects and are reachable only while `depth` is above 0. Each
    // level passes `depth - 1`, so the recursion ends, and `value(0)` is always a scalar.
    switch (between(0, depth > 0 ? 8 : 6)) {
      case 0:
        return nullptr;
      case 1:
        return chance(0.5);
      case 2:
        return std::uniform_int_distribution<std::int64_t>()(rng_);
      case 3:
        // Numbers at the edges of a double, negative zero included, for commands that expect
        // seconds or a volume.
        return pick(std::vector<double>{0.5, -1, 1e308, -0.0, 3.25, 1e-300, 100});
      case 4:
        return between(-10, 200);
      case 5:
      case 6:
        return text(12);
      case 7: {
        json array = json::array();
        for (int i = between(0, 5); i > 0; --i) array.push_back(value(depth - 1));
        return array;
      }
      default: {
        json object = json::object();
        // `text` can give the same key twice; the later value then replaces the earlier one.
        for (int i = between(0, 5); i > 0; --i) object[text(6)] = value(depth - 1);
        return object;
      }
    }
  }

  // The same folder that SetUp fills, so some of the paths built on it name real files.
  fs::path recordings() const { return shell_.home() / "Gravações"; }

  // A value that a command would take for `key`, or anything at all.
  json argument(const std::string& key) {
    // A quarter of the arguments ignore the key, so commands also meet values of the wrong type
    // where they expect text or a number.
    if (chance(0.25)) return value(2);
    // A refused address, a live stream, a scheme that is not HTTP, an empty text and noise: one
    // value for each way the address can turn out.
    if (key == "streamUrl")
      return pick(
          std::vector<std::string>{kDeadStream, icy_url_, "ftp://127.0.0.1:1/x", "", text(10)});
    if (key == "outputDir")
      return pick(std::vector<std::string>{
          recordings(), (recordings() / ("nova " + text(6))).string(), text(10), ""});
    // In turn a file that SetUp creates, one with another extension, one that does not exist, the
    // folder itself, and a relative name.
    if (key == "inputPath")
      return pick(std::vector<std::string>{recordings() / "Radio Teste - 2024.mp3",
                                           recordings() / "nada.txt", recordings() / "ausente.mp3",
                                           recordings(), text(8) + ".mp3"});
    // `value(0)` keeps to scalars but not to numbers: null, booleans and texts turn up here too.
    if (key == "startSeconds" || key == "endSeconds" || key == "value") return value(0);
    if (key == "action")
      return pick(std::vector<std::string>{"snapshot", "toggle", "volume", "stop", "next",
                                           "previous", "pin", "hide", "open", text(8)});
    return text(24);
  }

  struct Command {
    std::string name;
    std::vector<std::string> keys;
    int weight;  // the commands that start FFmpeg or xdg-open cost the shared machine most
  };

  const Command& some_command() {
    static const std::vector<Command> commands = {
        {"start_recording", {"radioName", "streamUrl", "outputDir"}, 2},
        {"stop_recording", {}, 3},
        {"list_recordings", {"outputDir"}, 10},
        {"delete_recording", {"inputPath"}, 6},
        {"open_recordings_folder", {"outputDir"}, 1},
        {"trim_recording", {"inputPath", "startSeconds", "endSeconds"}, 2},
        {"mini_player_action", {"action", "value"}, 12},
        {"get_metadata", {"streamUrl"}, 12},
        {"get_top_songs", {}, 6},
        {"find_song_cover", {"artist", "title"}, 6},
    };
    // The weights add up to 60, the upper end of this roll. Each command takes its weight off
    // until nothing is left: a roll of 4 becomes 2 after start_recording and -1 after
    // stop_recording, which is chosen. When a weight changes, the 60 has to change with it.
    int roll = between(1, 60);
    for (const auto& command : commands)
      if ((roll -= command.weight) <= 0) return command;
    return commands.back();
  }

  Probe call() {
    const bool known = chance(0.8);
    const Command& command = some_command();
    const std::string& name = command.name;
    const auto& keys = command.keys;
    // No listed command starts with "sem_", so this name is sure to be unknown whatever text
    // follows.
    const std::string cmd = known ? name : "sem_" + text(20);
    json args = json::object();
    for (const auto& key : keys)
      if (chance(0.9)) args[key] = argument(key);
    if (chance(0.2)) args[text(8)] = value(3);
    // Large, yet below the 1 MiB that a body may have: up to 600,000 bytes here and about 100,000
    // from the many keys below, even when both happen. The judge expects status 200, so the sum
    // must stay under that bound.
    if (chance(0.03))
      args["grande"] = std::string(static_cast<std::size_t>(between(1, 600'000)), 'g');
    if (chance(0.03))
      for (int i = between(1, 8000); i > 0; --i) args["k" + std::to_string(i)] = i;
    json body = {{"cmd", cmd}};
    // Some calls have no `args`, and some have an array or a scalar in their place. Both still
    // have to get a bridge answer and not a refused request.
    if (chance(0.95)) body["args"] = chance(0.95) ? args : value(1);
    Probe probe{"call " + (known ? name : "unknown"),
                request("POST", "/__ondalume/invoke", page_headers(), body.dump())};
    // A known command may succeed or fail, as either is a proper answer. For an unknown one the
    // error has to repeat the name exactly, which also shows that quotes, control characters and
    // non-ASCII letters survive the way there and back.
    const std::optional<std::string> expected =
        known ? std::nullopt : std::optional<std::string>("comando " + cmd + " nao encontrado");
    // Captured by value, because the judge runs after this function has returned.
    probe.judge = [expected](const RawResponse& r) { return bridge_answer(r, expected); };
    return probe;
  }

  std::string broken_text() {
    const std::string whole =
        json{{"cmd", "list_recordings"}, {"args", {{"outputDir", text(5)}}}}.dump();
    switch (between(0, 9)) {
      case 0:
        return "{not json";
      case 1:
        // At least one character is kept and at least one is cut, so the closing brace is always
        // missing.
        return whole.substr(
            0, static_cast<std::size_t>(between(1, static_cast<int>(whole.size()) - 1)));
      case 2:
        // Well-formed JSON apart from two bytes that cannot occur in UTF-8, here inside a string.
        return R"({"cmd":"mini_player_action","args":{"action":"pin)"
               "\xff\xfe"
               R"("}})";
      case 3:
        // A lead byte that needs a continuation byte but is followed by the closing quote.
        return "{\"cmd\":\"get_metadata\xc3\"}";
      case 4:
        // Half of a surrogate pair, written as an escape: the bytes are plain ASCII, but the
        // string names no character.
        return R"({"cmd":"list_recordings","args":{"outputDir":"\udc00"}})";
      case 5:
        // Valid JSON this time, but not an object with a `cmd`.
        return pick(
            std::vector<std::string>{"[]", "\"cmd\"", "null", "42", "true", R"(["cmd","args"])"});
      case 6:
        return pick(std::vector<std::string>{R"({"cmd":7})", R"({"cmd":null})",
                                             R"({"cmd":["get_top_songs"]})"});
      case 7:
        return R"({"args":{}})";
      case 8:
        // A complete call with one brace too many, so a reader that stops after the first value
        // would accept it.
        return whole + "}";
      default: {
        // Random bytes could form valid JSON by chance; the leading '}' rules that out, so 400 is
        // always the right answer.
        std::string noise;
        for (int i = between(1, 200); i > 0; --i) noise += static_cast<char>(between(0, 255));
        return "}" + noise;
      }
    }
  }

  Probe broken_body() {
    // The bodies are written for invoke, but none of them is a valid event either, so the same 400
    // holds at both addresses.
    const bool to_emit = chance(0.2);
    Probe probe{"broken body",
                request("POST", to_emit ? "/__ondalume/emit" : "/__ondalume/invoke",
                        page_headers({"Content-Type: application/json"}), broken_text())};
    probe.judge = refused_as_bad_request;
    return probe;
  }

  // Nesting far beyond anything a page sends, in the arguments or in an event's payload.
  Probe deep() {
    // A level costs 6 bytes as an object and 2 as an array. 400,000 levels are therefore 2.4
    // million bytes of objects but only 800,000 of arrays, so the deepest case falls on both sides
    // of the 1 MiB bound.
    const int depth = pick(std::vector<int>{2000, 50'000, 400'000});
    const bool arrays = chance(0.5);
    std::string nested;
    nested.reserve(static_cast<std::size_t>(depth) * 6);
    for (int i = 0; i < depth; ++i) nested += arrays ? "[" : "{\"a\":";
    nested += "1";
    for (int i = 0; i < depth; ++i) nested += arrays ? "]" : "}";
    const bool to_emit = chance(0.3);
    const std::string body = to_emit
                                 ? R"({"target":"main","event":"fundo","payload":)" + nested + "}"
                                 : R"({"cmd":"mini_player_action","args":)" + nested + "}";
    Probe probe{"deep nesting", request("POST", to_emit ? "/__ondalume/emit" : "/__ondalume/invoke",
                                        page_headers(), body)};
    // The size is judged before the content: above 1 MiB the answer is 413, below it the nesting
    // itself has to be refused with 400.
    if (body.size() > 1024 * 1024)
      probe.judge = [](const RawResponse& r) { return status_in(r, {413}); };
    else
      probe.judge = refused_as_bad_request;
    return probe;
  }

  Probe emit() {
    const json target = pick(std::vector<json>{"main", "mini", "desktop", 5, nullptr});
    const json event = chance(0.8) ? json(text(10)) : value(1);
    json body = {{"target", target}, {"event", event}};
    if (chance(0.8)) body["payload"] = value(3);
    // Worked out from the values actually sent, because `text(10)` may be empty and `value(1)` may
    // happen to be a text. A missing payload does not make the event invalid.
    const bool valid = (target == "main" || target == "mini") && event.is_string() &&
                       !event.get<std::string>().empty();
    Probe probe{"emit", request("POST", "/__ondalume/emit", page_headers(), body.dump())};
    probe.judge = [valid](const RawResponse& r) { return status_in(r, {valid ? 204 : 400}); };
    return probe;
  }

  Probe update() {
    if (chance(0.7)) {
      // The update address in the endpoints file refuses connections, so a check has nothing to
      // find. What counts is that any scalar as the timeout still leads to a bridge answer.
      json body = {{"cmd", "check_update"}, {"args", {{"timeoutMs", value(0)}}}};
      Probe probe{"update check",
                  request("POST", "/__ondalume/invoke", page_headers(), body.dump())};
      probe.judge = [](const RawResponse& r) { return bridge_answer(r); };
      return probe;
    }
    Probe probe{"update install", request("POST", "/__ondalume/invoke", page_headers(),
                                          R"({"cmd":"install_update"})")};
    probe.judge = [](const RawResponse& r) { return bridge_answer(r); };
    return probe;
  }

  // Requests that must be stopped at the door.
  Probe gate() {
    // A call that would be accepted from a page, so only the secret, the Origin or the Host can be
    // the reason for the refusal.
    const std::string body = R"({"cmd":"mini_player_action","args":{"action":"toggle"}})";
    const std::string port = std::to_string(shell_.port());
    const std::string wrong = std::string(64, pick(std::vector<char>{'0', 'a', 'f'}));
    struct Case {
      std::string what;
      std::string target;
      std::vector<std::string> headers;
      int status;
    };
    // A missing or wrong secret gives 401. A foreign Host or Origin gives 403 although the right
    // secret comes along, in the cookie or in the address; "localhost" counts as foreign too,
    // because the page is served under 127.0.0.1.
    const std::vector<Case> cases = {
        {"no secret", "/__ondalume/invoke", {"Host: " + shell_.host()}, 401},
        {"wrong cookie",
         "/__ondalume/invoke",
         {"Host: " + shell_.host(), "Cookie: ondalume_" + port + "=" + wrong},
         401},
        {"short cookie",
         "/__ondalume/invoke",
         {"Host: " + shell_.host(),
          "Cookie: ondalume_" + port + "=" + shell_.secret().substr(0, 63)},
         401},
        {"wrong key", "/__ondalume/invoke?k=" + wrong, {"Host: " + shell_.host()}, 401},
        {"foreign origin",
         "/__ondalume/invoke",
         {"Host: " + shell_.host(), "Cookie: " + shell_.cookie(), "Origin: http://evil.example"},
         403},
        {"null origin",
         "/__ondalume/emit",
         {"Host: " + shell_.host(), "Cookie: " + shell_.cookie(), "Origin: null"},
         403},
        {"wrong host",
         "/__ondalume/invoke",
         {"Host: localhost:" + port, "Cookie: " + shell_.cookie()},
         403},
        {"rebinding host",
         "/__ondalume/update/check?k=" + shell_.secret(),
         {"Host: evil.example:" + port},
         403},
    };
    const Case& c = pick(cases);
    Probe probe{"gate: " + c.what, request("POST", c.target, c.headers, body)};
    const int status = c.status;
    probe.judge = [status](const RawResponse& r) {
      // The status alone is not enough: a refusal must not carry the page in its body.
      if (r.body.find("<html") != std::string::npos)
        return std::string("the document behind a refusal");
      return status_in(r, {status});
    };
    return probe;
  }

  Probe odd_method() {
    // Known methods, unknown ones, and "get" in lower case, which is a different method because
    // HTTP method names are case-sensitive.
    const std::string method =
        pick(std::vector<std::string>{"PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "PROPFIND",
                                      "get", "POSTX", "HEAD", "GET", "BREW", "M-SEARCH"});
    const std::string target = pick(std::vector<std::string>{
        "/__ondalume/invoke", "/__ondalume/emit", "/__ondalume/events?label=main",
        "/__ondalume/update/check", "/__ondalume/bridge.js", "/", "/index.html?mini=1", "/%00",
        "/%ff%fe", "/a%2F..%2F..%2Fetc%2Fpasswd",
        "/" + std::string(static_cast<std::size_t>(between(1, 6000)), 'p'),
        "/?k=&k=" + shell_.secret(), "*", "/__ondalume/file/etc/passwd", "/__ondalume/file",
        "/" + text(10)});
    // Anything on the event address with GET would open a stream; those travel as streams.
    const bool stream =
        (method == "GET" || method == "HEAD") && target.rfind("/__ondalume/events", 0) == 0;
    std::string body = chance(0.3) ? text(50) : "";
    Probe probe{"method " + method, request(method, target, page_headers(), body)};
    probe.way = stream ? Way::Stream : Way::KeepAlive;
    probe.head = method == "HEAD";
    probe.judge = any_answer;
    return probe;
  }

  // Requests whose framing is wrong or abusive.
  Probe framing() {
    // A call that works when framed properly, so a refusal is due to the framing alone.
    const std::string invoke = R"({"cmd":"list_recordings","args":{"outputDir":""}})";
    const std::string host = "Host: " + shell_.host(), cookie = "Cookie: " + shell_.cookie();
    // These travel by HangUp unless changed: several never send what they declare, and closing the
    // sending half is what tells the server that nothing more will come.
    Probe probe{"framing", "", Way::HangUp};
    switch (between(0, 9)) {
      case 0:  // a body shorter than declared: the server waits for the rest, then sees the end
        probe.kind = "body shorter than declared";
        probe.bytes = request(
            "POST", "/__ondalume/invoke",
            {host, cookie, "Content-Length: " + std::to_string(invoke.size() + 40)}, invoke, false);
        // Closing without a word is acceptable here, since the request never became complete; a
        // timeout is not.
        probe.judge = [](const RawResponse& r) {
          return r.status == 0 && !r.timed_out ? "" : status_in(r, {400});
        };
        return probe;
      case 1:  // a body longer than declared: the rest is not a request
        probe.kind = "body longer than declared";
        // The ten declared bytes are `{"cmd":"li`, which is broken JSON and gives 400.
        // "Connection: close" keeps the remaining bytes from being read as a second request.
        probe.bytes =
            request("POST", "/__ondalume/invoke",
                    {host, cookie, "Connection: close", "Content-Length: 10"}, invoke, false);
        probe.judge = refused_as_bad_request;
        return probe;
      case 2:
        probe.kind = "unreadable Content-Length";
        // Negative, not a number, a fraction, hexadecimal, one more than 2^64, a list, and empty.
        // The large one would wrap to 1 if it were read without an overflow check.
        probe.bytes = request("POST", "/__ondalume/invoke",
                              {host, cookie,
                               "Content-Length: " + pick(std::vector<std::string>{
                                                        "-1", "abc", "1.5", "0x10",
                                                        "18446744073709551617", "5, 7", ""})},
                              invoke, false);
        probe.judge = [](const RawResponse& r) {
          return r.status == 0 && !r.timed_out ? "" : status_in(r, {400, 413});
        };
        return probe;
      case 3: {  // declares more than the server keeps and sends the headers only
        const bool expecting = chance(0.5);  // then the refusal comes before any body is sent
        probe.kind = expecting ? "oversized declared body, expecting 100-continue"
                               : "oversized declared body";
        // From one byte above 1 MiB to the largest signed 64-bit number. 4294967296 is 2^32, which
        // would become 0 if it were cut to 32 bits.
        std::vector<std::string> headers{
            host, cookie,
            "Content-Length: " + pick(std::vector<std::string>{"1048577", "536870912", "4294967296",
                                                               "9223372036854775807"})};
        if (expecting) headers.push_back("Expect: 100-continue");
        probe.bytes =
            request("POST",
                    pick(std::vector<std::string>{"/__ondalume/invoke", "/__ondalume/emit", "/",
                                                  "/__ondalume/update/check"}),
                    headers, "", false);
        // A client that asked first must get its 413. Without the question the server may also
        // simply close, because the promised body never comes.
        probe.judge = [expecting](const RawResponse& r) {
          return !expecting && r.status == 0 && !r.timed_out ? "" : status_in(r, {413});
        };
        return probe;
      }
      case 4: {  // sends the whole oversized body
        probe.kind = "oversized body";
        // Even the shortest filling is 1 MiB by itself, so with the JSON around it the body is
        // always over the bound.
        const std::string big =
            R"({"cmd":"get_top_songs","args":{"x":")" +
            std::string(static_cast<std::size_t>(between(1 << 20, 3 << 20)), 'x') + "\"}}";
        probe.bytes = request("POST", "/__ondalume/invoke", {host, cookie}, big);
        probe.judge = [](const RawResponse& r) { return status_in(r, {413}); };
        return probe;
      }
      case 5: {  // chunked bodies: browsers send a length, and a length is what the server bounds
        probe.kind = "chunked body";
        std::ostringstream chunks;
        // The chunk size is written in hexadecimal: this call has 49 bytes, so its chunk starts
        // with "31". The chunks are well formed, and still the answer has to be 411, since no
        // length was declared.
        chunks << std::hex << invoke.size() << "\r\n" << invoke << "\r\n0\r\n\r\n";
        probe.bytes = request("POST", "/__ondalume/invoke",
                              {host, cookie, "Transfer-Encoding: chunked"}, chunks.str(), false);
        probe.judge = [](const RawResponse& r) { return status_in(r, {411}); };
        return probe;
      }
      case 6:
        probe.kind = "broken chunks";
        probe.bytes =
            request("POST", "/__ondalume/invoke", {host, cookie, "Transfer-Encoding: chunked"},
                    "zz\r\n" + invoke + "\r\n", false);
        // "zz" is not a hexadecimal size. The server may refuse the missing length (411), refuse
        // the chunk (400) or close.
        probe.judge = [](const RawResponse& r) {
          return r.status == 0 && !r.timed_out ? "" : status_in(r, {400, 411});
        };
        return probe;
      case 7:
        probe.kind = "garbage request line";
        probe.bytes = pick(std::vector<std::string>{
            "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03",
            "GET / HTTP/9.9\r\n" + host + "\r\n\r\n", "GET /\r\n\r\n", "GET  /  HTTP/1.1\r\n\r\n",
            "\r\n\r\n\r\n", "POST /__ondalume/invoke HTTP/1.1\r\nsem dois pontos\r\n\r\n",
            "GET / HTTP/1.0\r\n\r\n"});
        // Some of these cannot be read as a request at all and others are nearly right, so the
        // judge asks only for a quick end: a close, or an answer that is not a failure of the
        // server.
        probe.judge = [](const RawResponse& r) {
          return r.status == 0 && !r.timed_out ? "" : any_answer(r);
        };
        return probe;
      case 8: {
        probe.kind = "huge headers";
        std::vector<std::string> headers{host, cookie};
        // Either one very long line or very many short ones, because a server has to bound both
        // the length of a line and the number of lines.
        if (chance(0.5))
          headers.push_back("X-Longa: " +
                            std::string(static_cast<std::size_t>(between(10'000, 200'000)), 'h'));
        else
          for (int i = between(100, 5000); i > 0; --i)
            headers.push_back("X-" + std::to_string(i) + ": " + text(5));
        probe.bytes = request("POST", "/__ondalume/invoke", headers, invoke);
        probe.judge = [](const RawResponse& r) {
          return r.status == 0 && !r.timed_out ? "" : any_answer(r);
        };
        return probe;
      }
      default:
        probe.kind = "HTTP/1.0 call";
        // Correct apart from the older version, so unlike its neighbours it has to be carried out
        // and get a normal bridge answer.
        probe.bytes = "POST /__ondalume/invoke HTTP/1.0\r\n" + host + "\r\n" + cookie +
                      "\r\nContent-Length: " + std::to_string(invoke.size()) + "\r\n\r\n" + invoke;
        probe.judge = [](const RawResponse& r) { return bridge_answer(r); };
        return probe;
    }
  }

  Probe events() {
    const std::string label = pick(std::vector<std::string>{"main", "mini", "", text(4)});
    const bool valid = label == "main" || label == "mini";
    Probe probe{"event stream",
                request("GET", "/__ondalume/events?label=" + label, page_headers())};
    // An accepted stream has no end to wait for, so it is read only as far as its first bytes. A
    // refused label gets an ordinary answer and can use the kept connection.
    probe.way = valid ? Way::Stream : Way::KeepAlive;
    probe.judge = [valid](const RawResponse& r) { return status_in(r, {valid ? 200 : 400}); };
    return probe;
  }

  Probe page() {
    // Existing pages, an asset that is not there, a recording and its folder through the file
    // address, and two attempts at files of the system.
    const std::string target = pick(std::vector<std::string>{
        "/", "/index.html", "/?mini=1", "/__ondalume/bridge.js", "/assets/" + word() + ".js",
        "/__ondalume/file" + url_path_for(recordings() / "Radio Teste - 2024.mp3"),
        "/__ondalume/file" + url_path_for(recordings()), "/__ondalume/file/proc/self/environ",
        "/%2e%2e/%2e%2e/etc/passwd"});
    Probe probe{
        "page GET",
        request("GET", target,
                page_headers(chance(0.3)
                                 ? std::vector<std::string>{"Range: bytes=" +
                                                            std::to_string(between(-5, 50)) + "-"}
                                 : std::vector<std::string>{}))};
    probe.judge = [](const RawResponse& r) {
      // XDG_RUNTIME_DIR is set in the child's environment and "root:" begins a line of
      // /etc/passwd, so either text in a body shows that the file was really sent.
      if (r.body.find("XDG_RUNTIME_DIR=") != std::string::npos ||
          r.body.find("root:") != std::string::npos)
        return std::string("served a file that was never granted");
      return any_answer(r);
    };
    return probe;
  }

  std::mt19937_64 rng_;
  const ServedShell& shell_;
  std::string icy_url_;
};

// One server under test and one live radio stream, shared by the worker threads. What the workers
// write, and each look at whether the program still runs, goes through `mutex_`.
class WebShellAbuse : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(shell_.home() / "Gravações");
    // Probes may trim or delete these files, and they are not put back between the two rounds.
    // That does no harm, because no judge depends on a command succeeding.
    std::ofstream(shell_.home() / "Gravações" / "Radio Teste - 2024.mp3") << std::string(2000, 'm');
    std::ofstream(shell_.home() / "Gravações" / "nada.txt") << "nada";
  }

  // Sends `count` probes from each worker; failures are kept (the first few in full).
  void run_probes(int count_per_worker, std::uint64_t round) {
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
      workers.emplace_back([this, w, count_per_worker, round] {
        // Each worker in each round gets its own seed: round 0 uses kSeed + 0 to 3, round 1 kSeed
        // + 4 to 7. A probe is found again by its worker, round and index, which the failure
        // message gives.
        ProbeMaker maker(kSeed + round * kWorkers + static_cast<std::uint64_t>(w), shell_,
                         icy_.url());
        // Belongs to this worker and lives across its probes, so one request can also disturb the
        // next on the same connection.
        std::unique_ptr<KeptConnection> connection;
        for (int i = 0; i < count_per_worker; ++i) {
          Probe probe = maker.next();
          const std::string where = "worker " + std::to_string(w) + " round " +
                                    std::to_string(round) + " probe " + std::to_string(i) + " (" +
                                    probe.kind + ")";
          // An exception that left the thread function would end the whole test program; here it
          // becomes one more failure and the worker goes on.
          try {
            const RawResponse response = send(probe, connection);
            const std::string complaint = probe.judge(response);
            if (!complaint.empty())
              note_failure(where + ": " + complaint + "\n  sent: " + shown(probe.bytes) +
                           "\n  got: " + shown(response.body, 200));
          } catch (const std::exception& error) {
            note_failure(where + ": " + error.what() + "\n  sent: " + shown(probe.bytes));
          }
          // Asked after each probe, so the program's end is noticed close to its cause. The first
          // worker to see it stores its own probe, though another worker's may have been the one;
          // the others stop at their next look.
          if (!shell_running()) {
            std::lock_guard lock(mutex_);
            if (ended_by_.empty()) ended_by_ = where + "\n  sent: " + shown(probe.bytes);
            return;
          }
        }
      });
    for (auto& worker : workers) worker.join();
  }

  RawResponse send(const Probe& probe, std::unique_ptr<KeptConnection>& connection) {
    RawResponse response;
    if (probe.way == Way::KeepAlive) {
      // Opened only when needed: at the start, and again after a connection was given up below.
      if (!connection) connection = std::make_unique<KeptConnection>(shell_.port());
      response = connection->round_trip(probe.bytes, probe.head);
      // The server may close the connection after a request it could not read without saying so.
      if (response.status == 0 || response.status == 400 ||
          response.header("connection").find("close") != std::string::npos)
        connection.reset();
    } else if (probe.way == Way::HangUp) {
      response = shell_tests::exchange_and_hang_up(shell_.port(), probe.bytes);
    } else {
      OpenConnection stream(shell_.port(), probe.bytes);
      const std::string seen = stream.read_until("\r\n\r\n", 15000);
      // Reduced to 200 or 0: the judges of streams only need to know whether it opened.
      response.status = seen.rfind("HTTP/1.1 200", 0) == 0 ? 200 : 0;
      response.timed_out = seen.empty();
    }
    return response;
  }

  bool shell_running() {
    // `running()` reaps the child and writes to its members, so two workers must not be in it at
    // once.
    std::lock_guard lock(mutex_);
    return shell_.running();
  }

  void note_failure(const std::string& text) {
    std::lock_guard lock(mutex_);
    // The texts stop at 15 to keep the log readable, while the count goes on.
    if (failures_.size() < 15) failures_.push_back(text);
    ++failure_count_;
  }

  // Declared before the shell and so destroyed after it: the program is stopped while the stream
  // it may be reading still exists.
  IcyServer icy_{icy_stream("Radio Abuso", "Artista - Musica", 16000)};
  ServedShell shell_;
  std::mutex mutex_;
  std::vector<std::string> failures_;
  int failure_count_ = 0;
  std::string ended_by_;  // the probe after which the program was found gone
};

}  // namespace

TEST_F(WebShellAbuse, TenThousandHostileRequestsGetRefusalsOrErrorsAndMemoryStaysBounded) {
  std::cout << "seed " << kSeed << ", " << kWorkers << " clients at once" << std::endl;
  // The first requests fill caches, pools and buffers that are kept on purpose. Measuring only
  // after them leaves the growth caused by the requests themselves.
  run_probes(kWarmUpRequests / kWorkers, 0);
  const long before = shell_.status_kib("VmRSS");
  run_probes((kRequests - kWarmUpRequests) / kWorkers, 1);
  const long after = shell_.status_kib("VmRSS");
  std::cout << "server resident memory after the warm-up " << before << " KiB, after " << kRequests
            << " requests " << after << " KiB" << std::endl;

  std::string shown_failures;
  for (const auto& failure : failures_) shown_failures += failure + "\n";
  // Does not stop the test, so the failures are printed even when the next check finds the program
  // gone.
  EXPECT_EQ(failure_count_, 0) << shown_failures;
  ASSERT_TRUE(shell_.running()) << "gone after " << ended_by_ << "\n" << shell_.ending();
  if (kResidentMemoryMeaningful) {
    // The bound is 32 MiB over 9000 requests, about 3.6 KiB each, so even a small loss per request
    // would show.
    EXPECT_LT(after - before, kGrowthBoundKib);
  }

  // Still serving as before: a call answers with its own result.
  KeptConnection page(shell_.port());
  // A status would not prove much here; the station name can only come from a stream that was
  // opened and read.
  auto answer = page.round_trip(request(
      "POST", "/__ondalume/invoke", {"Host: " + shell_.host(), "Cookie: " + shell_.cookie()},
      R"({"cmd":"get_metadata","args":{"streamUrl":")" + icy_.url() + "\"}}"));
  EXPECT_EQ(json::parse(answer.body, nullptr, false)["ok"]["station"], "Radio Abuso")
      << answer.body;
}

class ServedShellLimits : public ::testing::Test {
 protected:
  std::string page_request(const std::string& target, const std::string& body,
                           std::vector<std::string> extra = {}) const {
    // Host and Cookie go in front and the caller's lines follow, so a test only adds what is
    // special about its request.
    extra.insert(extra.begin(), {"Host: " + shell_.host(), "Cookie: " + shell_.cookie()});
    return request("POST", target, extra, body);
  }
  // One request on a connection of its own, its answer read by its length.
  RawResponse answer(const std::string& request) const {
    // The connection object is a temporary of this expression, so it is gone once the answer has
    // been read.
    return KeptConnection(shell_.port()).round_trip(request);
  }

  ServedShell shell_;
};

TEST_F(ServedShellLimits, DeeplyNestedBodiesAreRefusedBeforeTheyBecomeValues) {
  // Gives `depth` opening and as many closing brackets: 100,000 levels are 200,000 bytes, well
  // below the body bound, so only the depth can be the reason for a refusal.
  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  // Invoke wraps the refusal in {"err": ...} while emit answers with the bare text. At 60 levels
  // the body is accepted: the call gets as far as the search for its command, and the event is
  // sent.
  const struct {
    const char* what;
    std::string target;
    std::string body;
    int status;
    std::string answer;
  } cases[] = {
      {"arguments 100,000 deep", "/__ondalume/invoke",
       R"({"cmd":"get_top_songs","args":)" + nested(100'000) + "}", 400,
       R"({"err":"pedido inválido: JSON aninhado demais"})"},
      {"a payload 100,000 deep", "/__ondalume/emit",
       R"({"target":"main","event":"x","payload":)" + nested(100'000) + "}", 400,
       "pedido inválido: JSON aninhado demais"},
      {"arguments 60 deep", "/__ondalume/invoke",
       R"({"cmd":"nenhum","args":{"a":)" + nested(60) + "}}", 200,
       R"({"err":"comando nenhum nao encontrado"})"},
      {"a payload 60 deep", "/__ondalume/emit",
       R"({"target":"main","event":"x","payload":)" + nested(60) + "}", 204, ""},
  };
  for (const auto& c : cases) {
    auto response = answer(page_request(c.target, c.body));
    EXPECT_EQ(response.status, c.status) << c.what;
    EXPECT_EQ(response.body, c.answer) << c.what;
    // Checked in each case, so an end of the program is reported with the body that led to it.
    ASSERT_TRUE(shell_.running()) << c.what << ": " << shell_.ending();
  }
}

TEST_F(ServedShellLimits, BodiesBeyondTheBoundAreRefusedWithoutBeingKept) {
  const long before = shell_.status_kib("VmRSS");
  // 64 << 20 is 67,108,864 bytes, 64 times the 1 MiB bound.
  const std::string huge =
      R"({"cmd":"get_top_songs","args":{"x":")" + std::string(64 << 20, 'x') + "\"}}";
  auto refused = answer(page_request("/__ondalume/invoke", huge));
  const long after = shell_.status_kib("VmRSS");
  EXPECT_EQ(refused.status, 413);
  EXPECT_EQ(refused.body, "pedido grande demais");
  std::cout << "a 64 MiB body moved the server's resident memory by " << after - before << " KiB"
            << std::endl;
  if (kResidentMemoryMeaningful) {
    // A quarter of the body's size: keeping the whole body before refusing it would go far beyond
    // this.
    EXPECT_LT(after - before, 16 * 1024);
  }

  // Asked first, the server refuses before any of the body is sent.
  auto asked = shell_tests::exchange_and_hang_up(
      shell_.port(),
      request("POST", "/__ondalume/invoke",
              {"Host: " + shell_.host(), "Content-Length: 4294967296", "Expect: 100-continue"}));
  // The request carries no cookie and still gets 413, not 401: the size is decided before the
  // secret.
  EXPECT_EQ(asked.status, 413);

  // A body without a length could be of any size.
  const std::string call = R"({"cmd":"get_top_songs"})";
  // `page_request` gets an empty body and so adds no length; the chunk is appended by hand. The
  // call has 23 bytes, so its size line reads "17".
  std::ostringstream chunked;
  chunked << std::hex << call.size() << "\r\n" << call << "\r\n0\r\n\r\n";
  auto unbounded = answer(page_request("/__ondalume/invoke", "", {"Transfer-Encoding: chunked"}) +
                          chunked.str());
  EXPECT_EQ(unbounded.status, 411);
}

TEST_F(ServedShellLimits, ConnectionsThePageClosesAreLetGo) {
  const int before = shell_.open_descriptors();
  for (int i = 0; i < 300; ++i) {
    // A browser's connection, closed while idle once the answer is in.
    auto script = answer(request("GET", "/__ondalume/bridge.js",
                                 {"Host: " + shell_.host(), "Cookie: " + shell_.cookie()}));
    ASSERT_EQ(script.status, 200);
  }
  int after = shell_.open_descriptors();
  // The server closes its side a little after the client does, so it gets up to 40 waits of 50 ms,
  // two seconds. A margin of 5 allows for descriptors opened for other reasons; 300 kept ones
  // would be far above it.
  for (int waited = 0; after > before + 5 && waited < 40; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    after = shell_.open_descriptors();
  }
  EXPECT_LE(after, before + 5) << "descriptors before " << before << ", after 300 connections "
                               << after;
}

TEST_F(ServedShellLimits, UpdateChecksLeaveNoThreadBehind) {
  auto check = [this] {
    return answer(
        page_request("/__ondalume/invoke", R"({"cmd":"check_update","args":{"timeoutMs":1000}})"));
  };
  // One check before measuring, so that what is set up once is part of the starting value.
  check();
  // Address space and not resident memory: an idle stack reserves its full size but touches only a
  // few pages. 300 stacks of 8 MiB would be 2400 MiB against a bound of 256, which is reached
  // after 32 of them.
  const long before = shell_.status_kib("VmSize");
  for (int i = 0; i < 300; ++i) ASSERT_EQ(check().status, 200);
  const long after = shell_.status_kib("VmSize");
  // A thread that is never joined keeps its stack (8 MiB of address space) for good.
  EXPECT_LT(after - before, 256 * 1024)
      << "address space before " << before << " KiB, after 300 checks " << after << " KiB";
}

TEST(WebShellLoad, FiftyPagesCallingAtOnceEachGetTheirOwnAnswersAndEvents) {
  constexpr int kPages = 50, kRounds = 3, kStations = 5;
  // Each station has its own name, artist and title, all with its number, so an answer that
  // reached the wrong page can be recognised.
  std::vector<std::unique_ptr<IcyServer>> stations;
  for (int s = 0; s < kStations; ++s)
    stations.push_back(std::make_unique<IcyServer>(
        icy_stream("Radio " + std::to_string(s),
                   "Artista " + std::to_string(s) + " - Musica " + std::to_string(s), 0)));
  ServedShell shell;
  const std::vector<std::string> page_headers = {
      "Host: " + shell.host(), "Cookie: " + shell.cookie(), "Origin: http://" + shell.host()};
  std::mutex mutex;
  std::vector<std::string> failures;
  // Called from the page threads, so it locks; it only collects, and the main thread reports after
  // joining them.
  auto fail = [&](int page, const std::string& text) {
    std::lock_guard lock(mutex);
    failures.push_back("page " + std::to_string(page) + ": " + text);
  };

  // Counts one arrival for each page. A page whose stream did not open must still arrive, or the
  // others would wait for ever, which is why `fail` does not leave the thread.
  std::latch all_listening(kPages);
  std::vector<std::thread> pages;
  for (int p = 0; p < kPages; ++p)
    pages.emplace_back([&, p] {
      // Opened before this page sends anything, so that none of its own events can be sent while
      // it is not yet listening.
      OpenConnection events(shell.port(),
                            request("GET", "/__ondalume/events?label=main", page_headers));
      if (events.read_until(": ondalume\n\n", 20000).empty())
        fail(p, "its event stream did not open");
      all_listening.arrive_and_wait();  // then every page calls at once
      auto call = [&](const json& body, const std::string& path = "/__ondalume/invoke") {
        return shell_tests::exchange(shell.port(),
                                     request("POST", path, page_headers, body.dump()));
      };
      for (int round = 0; round < kRounds; ++round) {
        // Pages side by side ask for different stations in the same round: page 7 asks for 2, 3
        // and 4 in turn, page 8 for 3, 4 and 0.
        const int s = (p + round) % kStations;
        auto metadata = json::parse(
            call({{"cmd", "get_metadata"}, {"args", {{"streamUrl", stations[s]->url()}}}}).body,
            nullptr, false);
        const json expected = {{"station", "Radio " + std::to_string(s)},
                               {"artist", "Artista " + std::to_string(s)},
                               {"title", "Musica " + std::to_string(s)}};
        for (const auto& [key, value] : expected.items())
          if (!metadata.contains("ok") || metadata["ok"][key] != value)
            fail(p, "get_metadata answered " + metadata.dump());

        // Unique for page and round, so the error text, which repeats the name, shows whose answer
        // it is.
        const std::string own = "pagina_" + std::to_string(p) + "_" + std::to_string(round);
        auto unknown =
            json::parse(call({{"cmd", own}, {"args", json::object()}}).body, nullptr, false);
        if (unknown != json{{"err", "comando " + own + " nao encontrado"}})
          fail(p, "the call " + own + " answered " + unknown.dump());

        auto pinned = json::parse(
            call({{"cmd", "mini_player_action"}, {"args", {{"action", "pin"}, {"value", p}}}}).body,
            nullptr, false);
        if (pinned != json{{"ok", nullptr}})
          fail(p, "mini_player_action answered " + pinned.dump());

        // The streams opened here all listen as "main", so the event's name carries the page
        // number to tell its own events from those of the other 49.
        const int emitted = call({{"target", "main"},
                                  {"event", "pagina-" + std::to_string(p)},
                                  {"payload", {{"round", round}}}},
                                 "/__ondalume/emit")
                                .status;
        if (emitted != 204) fail(p, "emit answered " + std::to_string(emitted));
      }
      // Its own last event reaches its stream, after the earlier ones.
      const std::string frame =
          R"(data: {"event":"pagina-)" + std::to_string(p) + R"(","payload":{"round":)";
      // Waiting for the last round is enough: `read_until` returns all that was received so far,
      // and the loop below looks for each round in it.
      const std::string seen = events.read_until(frame + std::to_string(kRounds - 1) + "}}", 30000);
      for (int round = 0; round < kRounds; ++round)
        if (seen.find(frame + std::to_string(round) + "}}") == std::string::npos)
          fail(p, "its event of round " + std::to_string(round) + " did not arrive");
    });
  for (auto& page : pages) page.join();

  // Asked first, because a program that ended would make the collected failures mere consequences.
  ASSERT_TRUE(shell.running()) << shell.ending();
  std::string shown_failures;
  for (const auto& failure : failures) shown_failures += failure + "\n";
  EXPECT_TRUE(failures.empty()) << shown_failures;
}
