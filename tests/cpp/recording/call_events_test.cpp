// Needs POSIX: kills FFmpeg with a signal (and the recording fixture)
// A command run by `--call` leaves no event sink of its own behind. A recording it started goes
// on after the call returns; when it ends by itself later, its "recording-ended" must reach the
// sink attached then (a shell started afterwards), or nothing, and never the call's own, which
// is gone with the call. Real FFmpeg, a real stream on loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/commands.hpp"
#include "cli/call_mode.hpp"
#include "recording/recording_fixture.hpp"

using namespace ondalume;
using namespace recording_testing;
using namespace std::chrono_literals;

namespace {

class EndedEvents : public EventSink {
 public:
  Status emit(const std::string& event, const std::optional<std::string>&,
              const OrderedJson& payload) override {
    std::lock_guard lock(mutex_);
    if (event == "recording-ended") paths_.push_back(payload.value("path", ""));
    seen_.notify_all();
    return done();
  }
  std::vector<std::string> wait_for_one() {
    std::unique_lock lock(mutex_);
    seen_.wait_for(lock, 15s, [this] { return !paths_.empty(); });
    return paths_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable seen_;
  std::vector<std::string> paths_;
};

// `--call start_recording` in this process; the recording's path.
std::string start_by_call(const CommandTable& table, AppContext& app, const std::string& url,
                          const fs::path& folder) {
  const nlohmann::json args = {
      {"radioName", "Nova FM"}, {"streamUrl", url}, {"outputDir", folder.string()}};
  testing::internal::CaptureStdout();
  const int code = run_call_mode(table, app, "start_recording", args.dump());
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0) << printed;
  return code == 0 ? nlohmann::json::parse(printed).get<std::string>() : "";
}

void end_by_itself(AppContext& app) {
  auto pid = recording_pid(app.recorder);
  ASSERT_TRUE(pid);
  ASSERT_EQ(::kill(*pid, SIGKILL), 0);
}

}  // namespace

TEST(CallEvents, ARecordingACallStartedEndsLaterIntoTheSinkAttachedThenOrIntoNothing) {
  ScratchDir dir;
  make_tone_mp3(dir / "tone.mp3", 8);
  Mp3StreamServer radio(read_file(dir / "tone.mp3"), 128);
  const CommandTable table = build_command_table();
  AppContext app;

  // Nothing listens: the end goes nowhere (a sink left behind by the call would be reached
  // through a dead pointer here).
  ASSERT_FALSE(start_by_call(table, app, radio.url(), dir / "first").empty());
  EXPECT_FALSE(app.events.attached()) << "the call left its sink attached";
  end_by_itself(app);
  for (int i = 0; i < 150 && is_recording(app.recorder); ++i) std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(is_recording(app.recorder));

  // A shell attached after the call hears of the next one's end.
  const std::string path = start_by_call(table, app, radio.url(), dir / "second");
  ASSERT_FALSE(path.empty());
  EndedEvents shell;
  {
    auto attached = app.events.attach(shell);
    ASSERT_TRUE(radio.wait_until_sent(1.0));
    end_by_itself(app);
    EXPECT_EQ(shell.wait_for_one(), std::vector<std::string>{path});
  }
  EXPECT_FALSE(app.events.attached()) << "the shell's sink outlived its attachment";
}
