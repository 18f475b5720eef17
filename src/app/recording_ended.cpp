#include "app/recording_ended.hpp"

#include "app/app_context.hpp"

namespace ondalume {

void on_recording_finished(AppContext& app, const FinishedRecording& finished) {
  if (finished.asked()) return;  // the page that asked already knows
  if (EventSink* events = app.events)
    (void)events->emit(kRecordingEndedEvent, std::nullopt,
                       {{"path", finished.details.path}, {"message", finished.message}});
}

}  // namespace ondalume
