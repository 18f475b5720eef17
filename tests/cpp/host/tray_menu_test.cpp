// The tray menu's rule, which every desktop shell follows: what each entry does, and "Sair"
// refused while a recording runs.
#include "shell/host/tray_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ondalume;

// A recording the test cannot start without FFmpeg and a stream: a slot the recorder no longer
// trusts counts as recording, which is what the menu asks about.
namespace ondalume {
struct RecorderTestAccess {
  static void break_slot(RecorderState& state) { state.broken_ = true; }
};
}  // namespace ondalume

namespace {

class KeptEvents : public EventSink {
 public:
  Status emit(const std::string& event, const std::optional<std::string>& target,
              const OrderedJson&) override {
    sent.push_back(event + (target ? "->" + *target : ""));
    return done();
  }
  std::vector<std::string> sent;
};

struct MenuCase {
  const char* entry;
  bool recording;
  std::vector<std::string> window_calls;
  std::vector<std::string> events;
};

TEST(TrayMenu, EachEntryDoesItsOneThingAndQuitWaitsForTheRecording) {
  const MenuCase cases[] = {
      {"open", false, {"show main"}, {}},
      {"toggle-playback", false, {}, {kTrayToggleEvent}},
      {"quit", false, {"quit"}, {}},
      {"quit", true, {"show main"}, {kTrayExitBlockedEvent}},
      {"Quit", false, {}, {}},  // identifiers are compared exactly
      {"", false, {}, {}},
  };
  for (const MenuCase& c : cases) {
    AppContext app;
    KeptEvents events;
    auto attached = app.events.attach(events);
    if (c.recording) RecorderTestAccess::break_slot(app.recorder);
    std::vector<std::string> calls;
    choose_tray_entry(app, c.entry,
                      {[&] { calls.push_back("show main"); }, [&] { calls.push_back("quit"); }});
    EXPECT_EQ(calls, c.window_calls) << c.entry << (c.recording ? " while recording" : "");
    EXPECT_EQ(events.sent, c.events) << c.entry << (c.recording ? " while recording" : "");
  }
}

TEST(TrayMenu, OffersItsThreeEntriesInOrder) {
  std::vector<std::string> labels;
  for (const TrayEntry& entry : kTrayEntries) labels.push_back(entry.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Abrir Ondalume", "Reproduzir / Pausar", "Sair"}));
}

}  // namespace
