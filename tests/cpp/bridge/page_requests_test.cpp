// The one request layer every page transport carries bytes to: its rules for bad requests, and
// the per-window numbered events a transport asks for again after losing an answer.
#include "bridge/page_requests.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "bridge/call_json.hpp"
#include "bridge/call_protocol.hpp"
#include "context/app_context.hpp"

using namespace ondalume;

namespace {

class PageRequestsTest : public ::testing::Test {
 protected:
  PageRequestsTest() {
    events_.open_window("main");
    events_.open_window("mini");
  }

  // The answer of one request, which must come exactly once and at once here (a sync command).
  PageAnswer ask(const std::string& label, std::string_view text) {
    std::vector<PageAnswer> answers;
    requests_.handle_message(
        label, text, [&](const PageAnswer& a) { answers.push_back(a); },
        [](const std::string& kind, const nlohmann::json&, const PageAnswerFn& answer) {
          if (kind != "own") return false;
          answer(PageAnswer{Reply::success("mine"), false});
          return true;
        });
    EXPECT_EQ(answers.size(), 1u) << text;
    return answers.empty() ? PageAnswer{} : answers[0];
  }

  CommandTable table_{
      {{"echo",
        CommandMode::Sync,
        {required("text", ArgType::Text)},
        [](AppContext&, const Args& a) { return Reply::success(a.string("text")); }}}};
  AppContext app_;
  Dispatcher dispatcher_{table_, app_};
  PageEvents events_{[](std::function<void()> work) { work(); }};
  int restarts_ = 0;
  PageRequests requests_{PageRequests::Services{dispatcher_, events_,
                                                [](std::function<void()> work) { work(); },
                                                [this] {
                                                  ++restarts_;
                                                  return std::string("sem atualizador");
                                                },
                                                nullptr}};
};

}  // namespace

TEST_F(PageRequestsTest, EachKindIsAnsweredAndBadRequestsAreRefusedInOneWording) {
  EXPECT_EQ(ask("main", R"({"kind":"invoke","cmd":"echo","args":{"text":"oi"}})").reply.value,
            "oi");
  EXPECT_EQ(ask("main", R"({"kind":"own"})").reply.value, "mine");
  auto restart = ask("main", R"({"kind":"restart"})");
  EXPECT_EQ(restart.reply.error, "sem atualizador");
  EXPECT_FALSE(restart.refused);
  EXPECT_EQ(restarts_, 1);

  const std::string deep = std::string(100, '[') + std::string(100, ']');
  const struct {
    std::string text;
    const char* error;
  } refused[] = {
      {"{not json", bad_request::kUnknownKind},
      {R"({"kind":"bogus"})", bad_request::kUnknownKind},
      {R"({"kind":7})", bad_request::kUnknownKind},
      {R"({"kind":"invoke","args":{}})", bad_request::kNoCommand},
      {R"({"kind":"invoke","cmd":"echo","args":)" + deep + "}", bad_request::kTooDeep},
      {R"({"kind":"emit","target":"desktop","event":"x"})", bad_request::kBadEmit},
      {R"({"kind":"emit","target":"mini","event":""})", bad_request::kBadEmit},
      {R"({"kind":"emit","target":"mini"})", bad_request::kBadEmit},
      {R"({"kind":"events"})", bad_request::kBadAfter},
      {R"({"kind":"events","after":-1})", bad_request::kBadAfter},
  };
  for (const auto& c : refused) {
    auto answer = ask("main", c.text);
    EXPECT_TRUE(answer.refused) << c.text;
    EXPECT_EQ(answer.reply.error, c.error) << c.text;
    EXPECT_EQ(answer.reply.error.rfind("pedido inválido", 0), 0u) << c.text;
  }
  // An argument error is the command's answer, not a bad request.
  auto argument = ask("main", R"({"kind":"invoke","cmd":"echo","args":{}})");
  EXPECT_FALSE(argument.refused);
  EXPECT_NE(argument.reply.error.find("`text`"), std::string::npos);
}

TEST_F(PageRequestsTest, EventsAreNumberedPerWindowAndSentAgainUntilConfirmed) {
  std::deque<Reply> waiting;
  auto take = [&](const std::string& label, int after) {
    events_.take(label, after, [&](Reply reply) { waiting.push_back(std::move(reply)); });
  };
  auto ids = [](const Reply& reply) {
    std::vector<std::uint64_t> numbers;
    for (const auto& event : reply.value) numbers.push_back(event["id"]);
    return numbers;
  };

  take("mini", 0);
  EXPECT_TRUE(waiting.empty()) << "a request with nothing to send waits";
  ASSERT_TRUE(ask("main", R"({"kind":"emit","target":"mini","event":"a","payload":{"z":1,"y":2}})")
                  .reply.ok);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(to_json_text(waiting.front().value),
            R"([{"id":1,"event":"a","payload":{"z":1,"y":2}}])");
  waiting.clear();

  events_.deliver("b", std::nullopt, nullptr);  // every window: main's first, mini's second
  events_.deliver("c", "mini", nullptr);
  take("mini", 0);  // the answer with 1 was lost: it comes again
  EXPECT_EQ(ids(waiting.back()), (std::vector<std::uint64_t>{1, 2, 3}));
  take("mini", 3);
  take("mini", 3);  // a newer request answers the older one with nothing
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_TRUE(waiting.back().value.empty());
  take("main", 0);
  EXPECT_EQ(ids(waiting.back()), (std::vector<std::uint64_t>{1}));

  // A stream gets what is still kept after the number it names, then each event as it comes.
  std::vector<std::string> streamed;
  events_.follow("main", 0, [&](std::uint64_t number, const std::string& text) {
    streamed.push_back(std::to_string(number) + " " + text);
    return streamed.size() < 2;  // the stream ends after its second event
  });
  events_.deliver("d", "main", 5);
  events_.deliver("e", "main", nullptr);
  EXPECT_EQ(streamed, (std::vector<std::string>{R"(1 {"event":"b","payload":null})",
                                                R"(2 {"event":"d","payload":5})"}));
  EXPECT_EQ(ask("main", R"({"kind":"events","after":0})").reply.ok, true);
  EXPECT_TRUE(ask("desktop", R"({"kind":"events","after":0})").refused);
}
