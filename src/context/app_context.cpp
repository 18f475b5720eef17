#include "context/app_context.hpp"

#include "context/recording_ended.hpp"

namespace ondalume {

AppContext::AppContext() {
  recorder.set_on_finished(
      [this](const FinishedRecording& finished) { on_recording_finished(*this, finished); });
}

}  // namespace ondalume
