// get_metadata end to end: the command table's row against loopback radio servers.
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/commands.hpp"
#include "bridge/dispatcher.hpp"
#include "context/app_context.hpp"
#include "lookups/stream_metadata.hpp"
#include "support/icy_server.hpp"

using namespace ondalume;
using namespace testing_support;
using json = nlohmann::json;

namespace {

// These tests script a loopback server, put its address through the command table and compare the
// Reply that comes back. The overload taking JSON turns the dispatcher's callback into a blocking
// call with a promise, and the one taking a string only wraps the address. stream_with_blocks
// builds what the server plays and metadata builds the object expected in return. A server has to
// stay in scope until the reply is in, except where a closed port is the point of the test. Custom
// time-outs need read_stream_metadata itself, and overlapping calls need a dispatcher shared by
// them, so those two tests bypass get_metadata.
Reply get_metadata(const json& args) {
  // Built on the first call and shared by later ones; the context and the dispatcher are new for
  // each call, so no state passes from one request to the next through them.
  static const CommandTable table = build_command_table();
  AppContext app;
  Dispatcher dispatcher(table, app);
  std::promise<Reply> answered;
  auto reply = answered.get_future();
  // Capturing the promise by reference holds because reply.get() keeps this frame alive until the
  // value is set. A second answer to the same call would make set_value throw.
  dispatcher.call("get_metadata", args, [&](Reply r) { answered.set_value(std::move(r)); });
  return reply.get();
}

Reply get_metadata(const std::string& url) {
  return get_metadata(json{{"streamUrl", url}});
}

// Every element is a pair that starts with a string, which is what makes nlohmann::json read the
// braces as an object and not as an array. The members stand in the order the reply is expected to
// have.
OrderedJson metadata(std::string artist, std::string title, std::string raw, std::string station,
                     bool available, std::string source) {
  return {{"artist", artist},   {"title", title},         {"raw", raw},
          {"station", station}, {"available", available}, {"source", source}};
}

// metaint is the number of audio bytes sent before each block. The default of 16 keeps the audio
// short; tests that need to stop or wait inside the audio pass a larger number.
IcyStream stream_with_blocks(std::vector<IcyBlock> blocks, size_t metaint = 16) {
  IcyStream stream;
  stream.metaint = metaint;
  stream.blocks = std::move(blocks);
  return stream;
}

}  // namespace

TEST(GetMetadata, ReadsTitleAndStationFromAnIcy200OkServer) {
  IcyStream stream =
      stream_with_blocks({IcyBlock::text("StreamTitle='Artista - Musica';StreamUrl='';")});
  // This is not an HTTP status line, yet the client has to take it as a success and go on to the
  // headers.
  stream.status_line = "ICY 200 OK";
  stream.headers = {{"icy-name", "Radio Teste FM"}, {"icy-br", "128"}};
  IcyServer server(stream);

  Reply reply = get_metadata(server.url());

  ASSERT_TRUE(reply.ok) << reply.error;
  // The text is split at " - " into artist and title, while raw keeps it whole.
  EXPECT_EQ(reply.value,
            metadata("Artista", "Musica", "Artista - Musica", "Radio Teste FM", true, "icy"));
  auto requests = server.requests();
  // One request is enough: headers and block are read from the same connection.
  ASSERT_EQ(requests.size(), 1u);
  const Request& request = requests[0];
  EXPECT_EQ(request.method, "GET");
  // This header asks the server to weave metadata blocks into the audio; a server that does not
  // see it sends plain audio.
  EXPECT_EQ(request.header("icy-metadata"), "1");
  EXPECT_EQ(request.header("accept"), "audio/*;q=1.0, */*;q=0.1");
  EXPECT_EQ(request.header("user-agent"), "Ondalume/0.1 (metadata reader)");
}

// The first block with a title ends the reading. Blocks without one use up the three tries, and
// running out of tries is a successful reply with available false, not an error.
TEST(GetMetadata, SkipsBlocksWithoutTitleAndGivesUpAfterThree) {
  // A UTF-16LE title with its byte-order mark; the literal's own length keeps every byte.
  static constexpr char kUtf16le[] =
      "\xFF\xFE"
      "S\0t\0r\0e\0a\0m\0T\0i\0t\0l\0e\0=\0'\0"
      "A\0 \0-\0 \0"
      "B\0'\0;\0";
  // Subtracting 1 drops only the terminator the compiler adds, not the zero byte that belongs to
  // the last ';'. Building the string from the bare pointer would stop at the first NUL, three
  // bytes in.
  const std::string utf16le_block(kUtf16le, sizeof kUtf16le - 1);
  struct Case {
    const char* name;
    std::vector<IcyBlock> blocks;
    OrderedJson expected;
  };
  // In the fourth-block case an empty block, a blank title and 16 NUL bytes make three, so
  // 'Quarto' is out of reach. Only the first separator splits: "A - B - C" gives artist "A" and
  // title "B - C". In the windows-1252 case byte 0x96 becomes an en dash, which separates artist
  // and title just as the hyphen does.
  const Case cases[] = {
      {"empty value, then a title",
       {IcyBlock::text("StreamTitle='';"), IcyBlock::text("StreamTitle='A - B - C';")},
       metadata("A", "B - C", "A - B - C", "", true, "icy")},
      {"length byte 0 counts as a block",
       {IcyBlock::empty(), IcyBlock::empty(), IcyBlock::text("StreamTitle='Terceiro';")},
       metadata("", "Terceiro", "Terceiro", "", true, "icy")},
      {"a fourth block is never read",
       {IcyBlock::empty(), IcyBlock::text("StreamTitle='  ';"),
        IcyBlock::text(std::string(16, '\0')), IcyBlock::text("StreamTitle='Quarto';")},
       metadata("", "", "", "", false, "icy")},
      {"block without the key is the title",
       {IcyBlock::text("StreamUrl='http://radio.example';")},
       metadata("", "StreamUrl='http://radio.example';", "StreamUrl='http://radio.example';", "",
                true, "icy")},
      {"windows-1252 block",
       {IcyBlock::text("StreamTitle='Jo\xE3o \x96 Cora\xE7\xE3o';")},
       metadata("Jo\xC3\xA3o", "Cora\xC3\xA7\xC3\xA3o",
                "Jo\xC3\xA3o \xE2\x80\x93 Cora\xC3\xA7\xC3\xA3o", "", true, "icy")},
      {"UTF-16LE block",
       {IcyBlock::text(utf16le_block)},
       metadata("A", "B", "A - B", "", true, "icy")},
  };
  for (const auto& c : cases) {
    // A new server for each case, so that its blocks are played from the first one.
    IcyServer server(stream_with_blocks(c.blocks));
    Reply reply = get_metadata(server.url());
    ASSERT_TRUE(reply.ok) << c.name << ": " << reply.error;
    EXPECT_EQ(reply.value, c.expected) << c.name;
  }
}

TEST(GetMetadata, UnusableIntervalGivesTheNoIntervalShapeWithoutReadingTheBody) {
  // The body never comes, so any attempt to read it would hang until the time-out.
  const std::optional<std::string> headers[] = {std::nullopt, "0", "262145",
                                                "-16",        "+", "dezesseis"};
  for (const auto& header : headers) {
    IcyStream stream;
    stream.metaint_header = header;
    // The upper-case name checks that header names are matched whatever their case. The station is
    // still reported when there is no usable interval.
    stream.headers = {{"ICY-NAME", "Radio Sem Intervalo"}};
    stream.stall_after = 0;
    IcyServer server(stream);
    Reply reply = get_metadata(server.url());
    ASSERT_TRUE(reply.ok) << reply.error;
    // The source "none" tells this reply from one where blocks were read and held no title, which
    // says "icy".
    EXPECT_EQ(reply.value, metadata("", "", "", "Radio Sem Intervalo", false, "none"))
        << header.value_or("(none)");
  }
}

TEST(GetMetadata, IntervalWithSpacesAndPlusSignAndTheLargestIntervalAreRead) {
  for (size_t metaint : {size_t{16}, size_t{262144}}) {
    IcyStream stream = stream_with_blocks({IcyBlock::text("StreamTitle='Ok';")}, metaint);
    // For 16 the header reads " +16 ": outer spaces and a single plus sign are accepted. With
    // 262144 the reader has to pass over that many audio bytes before it reaches the title.
    stream.metaint_header = " +" + std::to_string(metaint) + " ";
    IcyServer server(stream);
    Reply reply = get_metadata(server.url());
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.value["title"], "Ok") << metaint;
  }
}

TEST(GetMetadata, StationNameWithANonAsciiByteIsEmpty) {
  IcyStream stream = stream_with_blocks({IcyBlock::text("StreamTitle='X';")});
  // The literal is broken after \xE1 because the 'd' that follows is a hexadecimal digit and would
  // be taken into the escape.
  stream.headers = {{"icy-name",
                     "R\xE1"
                     "dio Cora\xE7\xE3o"}};
  IcyServer server(stream);
  Reply reply = get_metadata(server.url());
  ASSERT_TRUE(reply.ok) << reply.error;
  // One such byte empties the whole name; it is neither dropped nor converted from windows-1252,
  // as the bytes of a title are.
  EXPECT_EQ(reply.value["station"], "");
  EXPECT_EQ(reply.value["title"], "X");
}

TEST(GetMetadata, FollowsRedirects) {
  IcyServer radio(stream_with_blocks({IcyBlock::text("StreamTitle='Redirecionado';")}));
  // The handler refers to radio, which is declared first and therefore destroyed after this
  // server.
  TestServer redirect([&](const Request&, Connection& c) {
    c.write(http_response(302, "", {{"Location", radio.url("/live")}}, "Found"));
  });
  Reply reply = get_metadata(redirect.base_url() + "/old");
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(reply.value["title"], "Redirecionado");
  auto requests = radio.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/live");
}

TEST(GetMetadata, ARedirectOffTheWebIsRefusedWithoutConnecting) {
  // libcurl on its own follows a redirect to ftp:, which would make a station's server send
  // us to any host and port speaking another protocol.
  IcyServer elsewhere(stream_with_blocks({IcyBlock::text("StreamTitle='X';")}));
  // What is left after the scheme names a port where a server really listens, so a client that did
  // follow the redirect would have somewhere to connect to.
  const std::string host_port = elsewhere.url().substr(std::string("http://").size());
  TestServer redirect([&](const Request&, Connection& c) {
    c.write(http_response(302, "", {{"Location", "ftp://" + host_port + "/live"}}, "Found"));
  });
  Reply reply = get_metadata(redirect.base_url() + "/old");
  ASSERT_FALSE(reply.ok);
  // libcurl words the refusal by whether it was built with FTP at all (Linux's is; the Windows
  // build is not): either way it must be the redirect's scheme that was refused.
  const bool refused_for_its_scheme =
      reply.error.find("Protocol \"ftp\"") != std::string::npos ||
      reply.error.find("Unsupported URL scheme") != std::string::npos;
  EXPECT_TRUE(refused_for_its_scheme) << reply.error;
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(GetMetadata, RefusesAddressesThatAreNotHttpWithoutConnecting) {
  IcyServer server(stream_with_blocks({IcyBlock::text("StreamTitle='X';")}));
  const std::string port = server.url().substr(std::string("http://").size());
  // The scheme has to be lower case and stand at the very start: the first three addresses lead to
  // the running server and are still refused, with no trimming or case folding.
  const std::vector<std::string> urls = {"HTTP://" + port, " http://" + port, "Https://" + port,
                                         "ftp://" + port,  "127.0.0.1",       ""};
  for (const auto& url : urls) {
    Reply reply = get_metadata(url);
    EXPECT_FALSE(reply.ok) << url;
    EXPECT_EQ(reply.error, metadata_messages::kBadAddress) << url;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(GetMetadata, StreamsThatEndEarlyAreReported) {
  struct Case {
    const char* name;
    IcyStream stream;
  };
  IcyStream in_audio = stream_with_blocks({IcyBlock::text("StreamTitle='X';")}, 1000);
  // One byte short of the 1000 audio bytes, so not even the length byte of the block arrives.
  in_audio.close_after = 999;
  // A length byte of 4 announces 4 * 16 = 64 bytes, but the text has only 18.
  IcyStream in_block = stream_with_blocks({IcyBlock{"StreamTitle='curto", uint8_t{4}}});
  // 16 audio bytes, the length byte and the 18 bytes of text. The title has begun by then, yet a
  // partial block is reported as an error and not used.
  in_block.close_after = 16 + 1 + 18;
  IcyStream after_two = stream_with_blocks({IcyBlock::empty(), IcyBlock::empty()});
  // Each round is 16 audio bytes and a length byte of 0, so 17. The end comes before a third
  // block, which makes this an error and not the reply for three blocks without a title.
  after_two.close_after = 2 * 17;
  for (const auto& c : {Case{"in the audio", in_audio}, Case{"inside a block", in_block},
                        Case{"after two empty blocks", after_two}}) {
    IcyServer server(c.stream);
    Reply reply = get_metadata(server.url());
    EXPECT_FALSE(reply.ok) << c.name;
    EXPECT_EQ(reply.error, metadata_messages::kEndedEarly) << c.name;
  }
}

TEST(GetMetadata, ErrorStatusesGiveTheHttpClientsText) {
  for (int status : {404, 503}) {
    IcyStream stream = stream_with_blocks({IcyBlock::text("StreamTitle='X';")});
    stream.status_line = "HTTP/1.1 " + std::to_string(status) + " Erro";
    IcyServer server(stream);
    Reply reply = get_metadata(server.url());
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, "The requested URL returned error: " + std::to_string(status));
  }
}

TEST(GetMetadata, ConnectionFailuresGiveTheHttpClientsTextUnchanged) {
  std::string url;
  {
    // Opened only to obtain a port number. Leaving the scope closes the server, so the connection
    // below is refused.
    TestServer closed([](const Request&, Connection&) {});
    url = closed.base_url() + "/stream";
  }
  Reply reply = get_metadata(url);
  EXPECT_FALSE(reply.ok);
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the text open.
  EXPECT_EQ(reply.error.rfind("Failed to connect to 127.0.0.1 port", 0), 0u) << reply.error;
}

TEST(StreamMetadataReader, OverallTimeoutBeforeTheHeadIsTheClientsTextAndAfterItAReadFailure) {
  // Both limits are well below the 5000 ms pause of the silent server, so a time-out ends the call
  // first.
  const HttpTimeouts short_timeouts{std::chrono::milliseconds(1000),
                                    std::chrono::milliseconds(400)};
  TestServer silent([](const Request&, Connection& c) { c.pause_ms(5000); });
  auto before_head = read_stream_metadata(silent.base_url() + "/stream", short_timeouts);
  ASSERT_FALSE(before_head.ok());
  EXPECT_EQ(before_head.error().rfind("Operation timed out after", 0), 0u) << before_head.error();

  IcyStream stalling = stream_with_blocks({IcyBlock::text("StreamTitle='X';")}, 16000);
  // The head and 5000 of the 16000 audio bytes arrive, so the time-out falls in the body, where
  // the message gets the kReadFailed prefix.
  stalling.stall_after = 5000;
  IcyServer server(stalling);
  auto in_body = read_stream_metadata(server.url(), short_timeouts);
  ASSERT_FALSE(in_body.ok());
  EXPECT_EQ(in_body.error().rfind(
                std::string(metadata_messages::kReadFailed) + "Operation timed out after", 0),
            0u)
      << in_body.error();
}

TEST(GetMetadata, OverlappingCallsEachGetTheirAnswer) {
  IcyStream stream = stream_with_blocks({IcyBlock::text("StreamTitle='Ao Vivo';")}, 4000);
  // 4000 audio bytes at 40000 a second take about a tenth of a second, long enough for the calls
  // to overlap.
  stream.bytes_per_second = 40000;
  IcyServer server(stream);
  static const CommandTable table = build_command_table();
  AppContext app;
  // Sized once, so the elements never move and the references held by the callbacks stay valid.
  std::vector<std::promise<Reply>> answers(20);
  {
    // The dispatcher is destroyed at the end of this scope, possibly with calls still under way.
    // The promises outlive it, so a call dropped at that point would leave its get() below blocked
    // for ever.
    Dispatcher dispatcher(table, app);
    for (auto& answer : answers)
      dispatcher.call("get_metadata", {{"streamUrl", server.url()}},
                      [&answer](Reply r) { answer.set_value(std::move(r)); });
  }
  for (auto& answer : answers) {
    Reply reply = answer.get_future().get();
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.value["title"], "Ao Vivo");
  }
  // Calls for the same address are not merged: each one makes its own request.
  EXPECT_EQ(server.requests().size(), answers.size());
}
