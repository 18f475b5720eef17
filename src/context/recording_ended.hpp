#pragma once
// What the program does when a recording has finished, whichever way it ended. This is the
// one place to hang anything that must happen then.
#include "recording/recorder.hpp"

namespace ondalume {

struct AppContext;

// "recording-ended", to every window, when a recording ended without being asked:
// {"path": the MP3's path, "message": why, in Portuguese}.
inline constexpr const char* kRecordingEndedEvent = "recording-ended";

// Runs on the recording's own thread once it has finished (RecorderState::on_finished).
void on_recording_finished(AppContext& app, const FinishedRecording& finished);

}  // namespace ondalume
