// Dispatch rules of the command bridge, driven through a small table of test commands.
#include "bridge/dispatcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "context/app_context.hpp"

using namespace ondalume;

namespace {

// Counts the trim_like bodies that ran. It is shared by the tests of this program, so a test
// compares it with an earlier reading and not with zero.
std::atomic<int> trims_run{0};

// Three instant commands: one with required arguments of two types, one with an optional number,
// and one whose body fails. The order of the argument lists matters, because errors name the first
// bad key in that order.
CommandTable test_table() {
  return CommandTable({
      {"trim_like",
       CommandMode::Sync,
       {required("inputPath", ArgType::Text), required("startSeconds", ArgType::Number),
        required("endSeconds", ArgType::Number)},
       [](AppContext&, const Args& a) {
         // The body reads its arguments without checking them; it relies on the dispatcher having
         // matched them against the list above.
         auto path = a.string("inputPath");
         auto start = a.number("startSeconds");
         auto end = a.number("endSeconds");
         ++trims_run;
         return Reply::success({{"path", path}, {"length", end - start}});
       }},
      {"optional_value",
       CommandMode::Sync,
       {required("action", ArgType::Text), optional("value", ArgType::Number)},
       [](AppContext&, const Args& a) {
         auto action = a.string("action");
         auto value = a.optional_number("value");
         return Reply::success(
             {{"action", action}, {"value", value ? nlohmann::json(*value) : nullptr}});
       }},
      {"failing",
       CommandMode::Sync,
       {},
       [](AppContext&, const Args&) { return Reply::failure("Falhou: causa"); }},
  });
}

// Turns the callback into a plain return value for any command mode. It blocks without a time
// limit, so a call that is never answered hangs the test.
Reply call_and_wait(Dispatcher& d, const std::string& name, const nlohmann::json& args) {
  std::promise<Reply> p;
  auto f = p.get_future();
  d.call(name, args, [&p](Reply r) { p.set_value(std::move(r)); });
  return f.get();
}

}  // namespace

TEST(Dispatcher, RunsAMatchingCommandWithItsArguments) {
  auto table = test_table();
  AppContext app;
  Dispatcher d(table, app);
  // The undeclared key "extra" is ignored, and the integer 1 passes as a number just as 2.5 does;
  // the length is 2.5 - 1 = 1.5.
  auto r = call_and_wait(
      d, "trim_like",
      {{"inputPath", "/a.mp3"}, {"startSeconds", 1}, {"endSeconds", 2.5}, {"extra", true}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value["path"], "/a.mp3");
  EXPECT_DOUBLE_EQ(r.value["length"].get<double>(), 1.5);
}

TEST(Dispatcher, ArgumentErrorsNameTheFirstBadKeyInTableOrderAndRunNothing) {
  auto table = test_table();
  AppContext app;
  Dispatcher d(table, app);
  struct Case {
    nlohmann::json args;
    std::string key;
    std::string problem;
  };
  // In the second case startSeconds has the wrong type as well, but the missing inputPath is
  // reported because it stands first in the table. The last case shows that an array counts as
  // having no arguments.
  const Case cases[] = {
      {nlohmann::json::object(), "inputPath", "ausente"},
      {{{"startSeconds", "1"}}, "inputPath", "ausente"},
      {{{"inputPath", "/a"}, {"startSeconds", "1"}, {"endSeconds", 2}}, "startSeconds", "texto"},
      {{{"inputPath", 3}, {"startSeconds", 1}, {"endSeconds", 2}}, "inputPath", "numero"},
      {{{"inputPath", "/a"}, {"startSeconds", 1}, {"endSeconds", nullptr}}, "endSeconds", "null"},
      {nlohmann::json::array(), "inputPath", "ausente"},
  };
  int before = trims_run;
  for (const auto& c : cases) {
    auto r = call_and_wait(d, "trim_like", c.args);
    ASSERT_FALSE(r.ok) << c.args;
    // The backticks are part of the match, so the key must appear as a quoted name and not merely
    // inside another word.
    EXPECT_NE(r.error.find("`" + c.key + "`"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("`trim_like`"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.problem), std::string::npos) << r.error;
  }
  EXPECT_EQ(trims_run, before);
}

TEST(Dispatcher, OptionalNumberTreatsAbsentAndNullAlikeAndRefusesOtherTypes) {
  auto table = test_table();
  AppContext app;
  Dispatcher d(table, app);
  EXPECT_TRUE(call_and_wait(d, "optional_value", {{"action", "toggle"}}).value["value"].is_null());
  EXPECT_TRUE(call_and_wait(d, "optional_value", {{"action", "toggle"}, {"value", nullptr}})
                  .value["value"]
                  .is_null());
  EXPECT_EQ(call_and_wait(d, "optional_value", {{"action", "pin"}, {"value", 0.5}}).value["value"],
            0.5);
  auto bad = call_and_wait(d, "optional_value", {{"action", "pin"}, {"value", "1"}});
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.error.find("`value`"), std::string::npos);
}

TEST(Dispatcher, NamesMatchExactlyAndUnknownNamesAreRefused) {
  auto table = test_table();
  AppContext app;
  Dispatcher d(table, app);
  // The names differ from a real one by case or by a trailing space, so neither folding nor
  // trimming is allowed.
  for (std::string name : {"Trim_like", "trim_like ", "TRIM_LIKE", "nothing"}) {
    auto r = call_and_wait(d, name, nlohmann::json::object());
    EXPECT_FALSE(r.ok);
    // An accepted "Trim_like" would also fail here, for its missing arguments; only the exact
    // message shows that the name itself was refused.
    EXPECT_EQ(r.error, unknown_command_message(name));
  }
}

TEST(Dispatcher, BodyFailuresTravelUnchanged) {
  auto table = test_table();
  AppContext app;
  Dispatcher d(table, app);
  // Null arguments are accepted for a command that declares none.
  EXPECT_EQ(call_and_wait(d, "failing", nullptr).error, "Falhou: causa");
}

TEST(Dispatcher, AsyncCallsReturnAtOnceAndRunTogether) {
  // Each call waits until all of them have started: that only ends well if they overlap.
  constexpr int kCalls = 20;
  std::mutex m;
  std::condition_variable cv;
  int started = 0;
  CommandTable table(
      {{"gather", CommandMode::Async, {}, [&](AppContext&, const Args&) {
          std::unique_lock lock(m);
          ++started;
          cv.notify_all();
          // Waiting releases the lock, which lets the other calls enter and count themselves. The
          // time limit turns a dispatcher that runs them in sequence into a failure reply instead
          // of a hang.
          bool all = cv.wait_for(lock, std::chrono::seconds(20), [&] { return started == kCalls; });
          return all ? Reply::success(true) : Reply::failure("calls ran one at a time");
        }}});
  AppContext app;
  Dispatcher d(table, app);
  std::atomic<int> succeeded{0};
  // The answers may arrive on several threads at once, hence the atomic; each adds 1 for a success
  // and 0 for a failure.
  for (int i = 0; i < kCalls; ++i) d.call("gather", {}, [&](Reply r) { succeeded += r.ok; });
  d.wait_idle();
  EXPECT_EQ(succeeded.load(), kCalls);
}

TEST(Dispatcher, SerialCallsRunOneAtATimeInCallOrderWhileTheCallerGoesOn) {
  // The first serial call holds the worker until the test lets it go: everything after it must
  // wait in line, while an instant call is still answered on the caller's thread meanwhile.
  std::promise<void> release, first_started;
  std::shared_future<void> released = release.get_future().share();
  std::mutex m;
  std::vector<int> order;
  int running = 0, most_running = 0;
  auto serial = [&](AppContext&, const Args& a) {
    int n = static_cast<int>(a.number("n"));
    {
      std::lock_guard lock(m);
      // The count rises before the maximum is taken, so two overlapping bodies would record 2.
      most_running = std::max(most_running, ++running);
      order.push_back(n);
    }
    // Only call 0 may do this: setting the promise a second time would throw.
    if (n == 0) first_started.set_value();
    // Call 0 waits outside the lock, so that the test can take the lock and read the order
    // meanwhile. The other calls skip the wait.
    bool go_on = n != 0 || released.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    std::lock_guard lock(m);
    --running;
    return go_on ? Reply::success(n) : Reply::failure("never let go");
  };
  CommandTable table({{"serial", CommandMode::Serial, {required("n", ArgType::Number)}, serial},
                      {"instant", CommandMode::Sync, {}, [](AppContext&, const Args&) {
                         return Reply::success(true);
                       }}});
  AppContext app;
  Dispatcher d(table, app);
  constexpr int kCalls = 8;
  std::atomic<int> answered{0};
  for (int n = 0; n < kCalls; ++n) d.call("serial", {{"n", n}}, [&](Reply r) { answered += r.ok; });
  // If this call queued behind the serial ones, it would return only after call 0 had timed out,
  // and the count of successful answers below would fall short.
  EXPECT_TRUE(call_and_wait(d, "instant", {}).ok);
  // Call 0 records itself before it sets this promise, so once the wait ends the order holds at
  // least its number.
  ASSERT_EQ(first_started.get_future().wait_for(std::chrono::seconds(20)),
            std::future_status::ready);
  {
    std::lock_guard lock(m);
    EXPECT_EQ(order, std::vector<int>{0});  // the rest wait behind the first
  }
  release.set_value();
  d.wait_idle();
  EXPECT_EQ(answered.load(), kCalls);
  std::vector<int> expected(kCalls);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(most_running, 1);
}

TEST(Dispatcher, SerialCallsRunAgainAfterTheQueueRanDryAndAsyncOnesEndBeforeTheDispatcher) {
  std::atomic<int> answered{0};
  std::atomic<bool> slow_ended{false};
  CommandTable table({{"serial",
                       CommandMode::Serial,
                       {},
                       [](AppContext&, const Args&) { return Reply::success(true); }},
                      {"slow", CommandMode::Async, {}, [&](AppContext&, const Args&) {
                         // Long enough that the call is normally still running when the
                         // dispatcher's scope ends.
                         std::this_thread::sleep_for(std::chrono::milliseconds(100));
                         slow_ended = true;
                         return Reply::success(true);
                       }}});
  AppContext app;
  {
    Dispatcher d(table, app);
    // Each round waits until nothing is left, so the next serial call meets an empty queue and has
    // to get the worker going again.
    for (int burst = 0; burst < 3; ++burst) {
      d.call("serial", {}, [&](Reply r) { answered += r.ok; });
      d.wait_idle();
      EXPECT_EQ(answered.load(), burst + 1)
          << "the serial call after an idle spell was never answered";
    }
    // There is deliberately no wait_idle here: the dispatcher's destructor has to wait for this
    // call. The variables it writes are declared outside the scope and so outlive it.
    d.call("slow", {}, [&](Reply r) { answered += r.ok; });
  }
  EXPECT_TRUE(slow_ended);
  // Three serial answers and the slow one, whose callback must also have run before the destructor
  // returned.
  EXPECT_EQ(answered.load(), 4);
}
