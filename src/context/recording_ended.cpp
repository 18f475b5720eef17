#include "context/recording_ended.hpp"

#include "context/app_context.hpp"

namespace ondalume {

void on_recording_finished(AppContext& app, const FinishedRecording& finished) {
  // The songs go into the file before anyone hears of its end and lists it.
  app.song_markers.finish(finished.details.path, finished.details.radio_name,
                          finished.details.started_at_ms / 1000);
  if (finished.asked()) return;  // the page that asked already knows
  (void)app.events.emit(kRecordingEndedEvent, std::nullopt,
                        {{"path", finished.details.path}, {"message", finished.message}});
}

}  // namespace ondalume
