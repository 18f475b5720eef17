// mini_player_action through the command table: window actions go to the window host (none in
// the web shell), the player controls travel to the main window as "mini-player-action".
#include "context/mini_player.hpp"

#include <gtest/gtest.h>

#include "app/commands.hpp"
#include "bridge/dispatcher.hpp"
#include "context/window_host.hpp"

using namespace ondalume;

namespace {

struct SentEvent {
  std::string name;
  std::optional<std::string> target;
  nlohmann::json payload;
};

// An event sink that keeps what it is given in sending order, so a test can look at the name, the
// target and the payload. Setting `refusal` turns it into a bus that fails.
class KeptEvents : public EventSink {
 public:
  Status emit(const std::string& event, const std::optional<std::string>& target,
              const OrderedJson& payload) override {
    // Checked before the event is stored, so a refused event leaves `sent` as it was.
    if (refusal) return fail(*refusal);
    sent.push_back({event, target, payload});
    return done();
  }
  std::vector<SentEvent> sent;
  // Unset means success; a text here becomes the error of each later emit.
  std::optional<std::string> refusal;
};

// Stands in for the desktop windows, which need a display.
class KeptWindowCalls : public WindowHost {
 public:
  Status set_mini_always_on_top(bool on_top) override {
    // Stored before `refusal` is looked at, unlike in KeptEvents: a refused pin still shows up in
    // `calls`.
    calls.push_back(on_top ? "pin" : "unpin");
    if (refusal) return fail(*refusal);
    return done();
  }
  void hide_mini() override { calls.push_back("hide"); }
  void show_main() override { calls.push_back("show main"); }
  std::vector<std::string> calls;
  std::optional<std::string> refusal;
};

// Runs the command through the real table and dispatcher, with only the event sink and, when a
// test sets it, the window host replaced. `app_.windows` is left alone here, which is the state of
// the web shell.
class MiniPlayerAction : public ::testing::Test {
 protected:
  Reply call(const nlohmann::json& args) {
    Dispatcher dispatcher(table_, app_);
    Reply reply;
    // The callback fills a local variable that is returned right away, so the command has to
    // answer before `call` returns; a later answer would leave the default Reply.
    dispatcher.call("mini_player_action", args, [&](Reply r) { reply = std::move(r); });
    return reply;
  }
  CommandTable table_ = build_command_table();
  AppContext app_;
  KeptEvents events_;
  // Declared last and so destroyed first, while the route in `app_` and the sink it was attached
  // to still exist.
  EventRoute::Attachment attached_ = app_.events.attach(events_);
};

}  // namespace

TEST_F(MiniPlayerAction, PlayerControlsAreRelayedToTheMainWindowOnly) {
  const struct {
    nlohmann::json args;
    nlohmann::json payload;
  } cases[] = {
      {{{"action", "toggle"}}, {{"action", "toggle"}, {"value", nullptr}}},
      {{{"action", "toggle"}, {"value", nullptr}}, {{"action", "toggle"}, {"value", nullptr}}},
      {{{"action", "volume"}, {"value", 0.35}}, {{"action", "volume"}, {"value", 0.35}}},
      {{{"action", "snapshot"}}, {{"action", "snapshot"}, {"value", nullptr}}},
      {{{"action", "stop"}}, {{"action", "stop"}, {"value", nullptr}}},
      {{{"action", "next"}}, {{"action", "next"}, {"value", nullptr}}},
      {{{"action", "previous"}, {"value", 2}}, {{"action", "previous"}, {"value", 2.0}}},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the size of 1 below counts this call's events alone.
    events_.sent.clear();
    Reply reply = call(c.args);
    EXPECT_TRUE(reply.ok) << c.args;
    ASSERT_EQ(events_.sent.size(), 1u) << c.args;
    EXPECT_EQ(events_.sent[0].name, "mini-player-action");
    EXPECT_EQ(events_.sent[0].target, "main");
    // The payload carries `value` even when the call left it out, then as null. JSON numbers
    // compare by value, so 2 and 2.0 are equal here.
    EXPECT_EQ(events_.sent[0].payload, c.payload);
  }
}

TEST_F(MiniPlayerAction, UnknownControlsBadValuesAndBusFailuresAreErrors) {
  // Names are matched exactly: a capital letter, an empty name or a trailing space is enough to be
  // refused.
  for (const char* action : {"Stop", "", "toggle ", "quit"}) {
    Reply reply = call({{"action", action}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, "Controle desconhecido") << action;
  }
  Reply text_value = call({{"action", "volume"}, {"value", "0.5"}});
  EXPECT_FALSE(text_value.ok);
  EXPECT_NE(text_value.error.find("`value`"), std::string::npos);
  // Covers the unknown names above as well as the text value, since nothing was cleared in
  // between.
  EXPECT_TRUE(events_.sent.empty());

  events_.refusal = "barramento fechado";
  Reply refused = call({{"action", "toggle"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "barramento fechado");
}

TEST_F(MiniPlayerAction, WindowActionsSucceedWithoutWindowsAndReachThemWhenThereAre) {
  for (const char* action : {"pin", "hide", "open"})
    EXPECT_TRUE(call({{"action", action}}).ok) << action;

  KeptWindowCalls windows;
  // From here on the same fixture has windows; the three calls above ran without any and had to
  // succeed too.
  app_.windows = &windows;
  for (const nlohmann::json& args :
       {nlohmann::json{{"action", "pin"}, {"value", 1}},
        nlohmann::json{{"action", "pin"}, {"value", 0.5}}, nlohmann::json{{"action", "pin"}},
        nlohmann::json{{"action", "hide"}}, nlohmann::json{{"action", "open"}}})
    EXPECT_TRUE(call(args).ok) << args;
  // Only the value 1 pins: 0.5 and a missing value both arrive as "unpin", so five calls give
  // these five entries in order.
  EXPECT_EQ(windows.calls,
            (std::vector<std::string>{"pin", "unpin", "unpin", "hide", "show main"}));
  EXPECT_TRUE(events_.sent.empty());

  windows.refusal = "janela recusou";
  Reply refused = call({{"action", "pin"}, {"value", 1}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "janela recusou");
}
