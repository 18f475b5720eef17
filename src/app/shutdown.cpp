#include "app/shutdown.hpp"

#include "recording/recorder.hpp"

namespace ondalume {

void shutdown_backend(AppContext& app) {
  (void)stop_recording(app.recorder, RecordingEnd::ProgramExit);
}

}  // namespace ondalume
