// Playlist addresses: reading PLS and M3U texts, and resolving a station's address to the
// stream it names against loopback servers, through the command table as the page calls it.
#include "lookups/playlist.hpp"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <nlohmann/json.hpp>

#include "app/commands.hpp"
#include "bridge/dispatcher.hpp"
#include "context/app_context.hpp"
#include "support/test_server.hpp"

using namespace ondalume;
using testing_support::Connection;
using testing_support::http_response;
using testing_support::Request;
using testing_support::TestServer;
using Streams = std::vector<std::string>;

namespace {

// Playlists are tested at two levels. ParsePlaylist and NamesPlaylist hand strings straight to the
// functions, while ResolveStream sets up routes on a loopback PlaylistServer and asks through
// call_resolve which address they lead to. Routes have to be added before the address is resolved,
// since an unknown path is answered with 404. kBase is never contacted: it is only the address
// that relative entries are joined to, so "live.mp3" lands beside station.pls and "/root.aac" at
// the top of the host.
const std::string kBase = "http://radio.test/listen/station.pls";

TEST(ParsePlaylist, TakesWebEntriesInOrder) {
  struct Case {
    const char* name;
    std::string text;
    Streams streams;
  };
  // PLS entries follow their numbers and not their lines: File2 is written first but comes out
  // second. The key needs a number, so "File=" and "Filex=" name nothing. An entry that is not
  // http or https is dropped without failing the rest.
  const Case cases[] = {
      {"pls numbered out of order, CRLF and a BOM",
       "\xEF\xBB\xBF[playlist]\r\nNumberOfEntries=2\r\nFile2=http://b.test/2\r\nTitle1=Um\r\n"
       "File1= http://a.test:8000/live \r\nLength1=-1\r\nVersion=2\r\n",
       {"http://a.test:8000/live", "http://b.test/2"}},
      {"pls section name in another case",
       "[Playlist]\nfile1=https://a.test/s\n",
       {"https://a.test/s"}},
      {"extended m3u with comments and info lines",
       "#EXTM3U\n#EXTINF:-1,Radio Teste\nhttp://a.test/stream\n\n#comment\nhttp://b.test/x\n",
       {"http://a.test/stream", "http://b.test/x"}},
      {"plain m3u with a lone CR between entries",
       "http://a.test/1\rhttp://a.test/2",
       {"http://a.test/1", "http://a.test/2"}},
      {"relative entries are taken against the playlist's address",
       "live.mp3\n/root.aac\n",
       {"http://radio.test/listen/live.mp3", "http://radio.test/root.aac"}},
      {"entries that are not web addresses are dropped",
       "file:///etc/passwd\nrtsp://a.test/s\nmms://a.test/s\nhttps://a.test/ok\n",
       {"https://a.test/ok"}},
      {"nothing usable", "[playlist]\nNumberOfEntries=0\n", {}},
      {"pls lines that only look like entries",
       "[playlist]\nFile=http://x.test\nFilex=http://y.test\n",
       {}},
  };
  for (const auto& c : cases) {
    PlaylistEntries parsed = parse_playlist(c.text, kBase);
    // The #EXTM3U and #EXTINF lines alone do not make a text HLS.
    EXPECT_FALSE(parsed.hls) << c.name;
    EXPECT_EQ(parsed.streams, c.streams) << c.name;
  }
}

TEST(ParsePlaylist, RecognisesHlsWhateverItsEntries) {
  // What sets these texts apart from the extended M3U above is a tag starting with #EXT-X-. Their
  // entries are not returned as streams, not even the absolute address in the second text.
  for (const char* text :
       {"#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg1.aac\n",
        "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=64000\nhttp://a.test/audio.m3u8\n"}) {
    PlaylistEntries parsed = parse_playlist(text, kBase);
    EXPECT_TRUE(parsed.hls) << text;
    EXPECT_TRUE(parsed.streams.empty()) << text;
  }
}

// The extension has to end the path, in any case. A query or fragment after it is ignored, and an
// extension that appears only in the query does not count.
TEST(NamesPlaylist, LooksAtThePathOnly) {
  for (const char* yes :
       {"http://a.test/x.pls", "http://a.test/x.M3U?sid=1", "https://a.test/x.m3u8#t"})
    EXPECT_TRUE(names_playlist(yes)) << yes;
  for (const char* no :
       {"http://a.test/x.mp3", "http://a.test/listen?f=x.pls", "http://a.test/pls", ""})
    EXPECT_FALSE(names_playlist(no)) << no;
}

// One server plays every part: playlists by path, and an audio stream at /live.
class PlaylistServer {
 public:
  // The handler keeps a pointer to this object, so the object must stay where it was built; the
  // mutex member already rules out copying and moving.
  PlaylistServer() : server_([this](const Request& r, Connection& c) { answer(r, c); }) {}

  std::string url(const std::string& path) const { return server_.base_url() + path; }
  size_t request_count() const { return server_.requests().size(); }

  void route(std::string path, std::string content_type, std::string body) {
    // Requests are answered on another thread than the test's, so the map is locked here and in
    // answer().
    std::lock_guard lock(mutex_);
    routes_[std::move(path)] = {std::move(content_type), std::move(body)};
  }

 private:
  void answer(const Request& r, Connection& c) {
    // The route is copied out under the lock and sent after its release, so a slow client does not
    // hold up other requests for a known path.
    std::pair<std::string, std::string> found;
    {
      std::lock_guard lock(mutex_);
      // The target is matched whole, so a path with a query would need a route of its own.
      auto it = routes_.find(r.target);
      if (it == routes_.end()) {
        c.write(http_response(404, "nada", {}, "Not Found"));
        return;
      }
      found = it->second;
    }
    c.write(http_response(200, found.second, {{"Content-Type", found.first}}));
  }

  std::mutex mutex_;
  std::map<std::string, std::pair<std::string, std::string>> routes_;
  // Declared last, so the mutex and the routes exist before the first request can arrive and are
  // destroyed only after the server is gone.
  TestServer server_;
};

// Success and failure are folded into one JSON value, so a table can hold either: {"streamUrl":
// ...} or {"error": ...}.
nlohmann::json call_resolve(const std::string& url) {
  static const CommandTable table = build_command_table();
  AppContext app;
  Dispatcher dispatcher(table, app);
  std::promise<Reply> answered;
  auto reply = answered.get_future();
  dispatcher.call("resolve_stream", {{"streamUrl", url}},
                  [&](Reply r) { answered.set_value(std::move(r)); });
  Reply r = reply.get();
  return r.ok ? nlohmann::json(r.value) : nlohmann::json{{"error", r.error}};
}

TEST(ResolveStream, GivesTheStreamAPlaylistNames) {
  PlaylistServer server;
  const std::string live = server.url("/live");
  // Only the first entry is answered; the second has to be left out of the result.
  server.route("/radio.pls", "audio/x-scpls",
               "[playlist]\nFile1=" + live + "\nFile2=http://127.0.0.1:9/x\n");
  server.route("/radio.m3u", "audio/x-mpegurl", "#EXTM3U\n#EXTINF:-1,Teste\n" + live + "\n");
  server.route("/plain.m3u8", "application/vnd.apple.mpegurl", "live\n");  // relative
  // Two steps: this list names radio.pls, which in turn names the live address.
  server.route("/nested.m3u", "text/plain", server.url("/radio.pls") + "\n");
  // An HLS playlist is itself what gets played, so its own address is the answer.
  server.route("/hls.m3u8", "application/vnd.apple.mpegurl",
               "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6,\na.aac\n");
  // The path names a playlist but the content is audio, so the address is given back unchanged.
  server.route("/audio.m3u", "audio/mpeg", std::string(4096, '\xFF'));
  // The list names itself, so only the limit on nesting ends the search.
  server.route("/loop.m3u", "audio/x-mpegurl", server.url("/loop.m3u") + "\n");
  server.route("/local.pls", "audio/x-scpls", "[playlist]\nFile1=file:///etc/passwd\n");
  // The section line adds 11 bytes to kPlaylistLimit, which puts the body over the limit.
  server.route("/huge.pls", "audio/x-scpls", "[playlist]\n" + std::string(kPlaylistLimit, '#'));

  // A string stands for the stream address expected; an object is the complete error answer.
  const std::pair<std::string, nlohmann::json> cases[] = {
      {"/radio.pls", live},
      {"/radio.m3u", live},
      {"/plain.m3u8", live},
      {"/nested.m3u", live},
      {"/hls.m3u8", server.url("/hls.m3u8")},
      {"/audio.m3u", server.url("/audio.m3u")},
      {"/loop.m3u", nlohmann::json{{"error", playlist_messages::kTooDeep}}},
      {"/local.pls", nlohmann::json{{"error", playlist_messages::kNoStream}}},
      {"/huge.pls", nlohmann::json{{"error", playlist_messages::kTooLarge}}},
      {"/missing.pls", nlohmann::json{{"error", std::string(playlist_messages::kReadFailed) +
                                                    "The requested URL returned error: 404"}}},
  };
  for (const auto& [path, expected] : cases) {
    nlohmann::json answer = call_resolve(server.url(path));
    if (expected.is_string())
      EXPECT_EQ(answer, (nlohmann::json{{"streamUrl", expected}})) << path;
    else
      EXPECT_EQ(answer, expected) << path;
  }
}

TEST(ResolveStream, LeavesOtherAddressesAloneWithoutARequest) {
  PlaylistServer server;
  // The second address has .pls only in its query, and the third has it in its path but is not a
  // web address. Both come back as they were, as does the empty string.
  for (const std::string& url : {server.url("/live"), server.url("/live.mp3?x=.pls"),
                                 std::string("file:///tmp/x.pls"), std::string("")})
    EXPECT_EQ(call_resolve(url), (nlohmann::json{{"streamUrl", url}})) << url;
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(ResolveStream, GivesUpOnAServerThatDoesNotAnswer) {
  TestServer silent([](const Request&, Connection& c) { c.pause_ms(5000); });
  // Called directly, because call_resolve has no way to pass time-outs. Both values are far below
  // the 5000 ms the server stays silent.
  auto resolved = resolve_stream(silent.base_url() + "/radio.pls",
                                 {std::chrono::milliseconds(500), std::chrono::milliseconds(300)});
  ASSERT_FALSE(resolved);
  EXPECT_TRUE(resolved.error().starts_with(playlist_messages::kReadFailed)) << resolved.error();
}

}  // namespace
