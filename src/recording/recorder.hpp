#pragma once
// Records a live stream to MP3 through FFmpeg. At most one recording runs at a time; its
// FFmpeg process is the backend's only shared mutable state.
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "platform/process.hpp"
#include "recording/ffmpeg_locator.hpp"

namespace ondalume {

struct RecorderState {
  std::mutex mutex;
  // Set for good when an operation ended by an unexpected fault while holding the lock:
  // the slot can no longer be trusted, so start and stop refuse and is_recording says yes.
  bool broken = false;
  // The FFmpeg of the running recording; empty when nothing records.
  std::optional<ChildProcess> recording;
};

// Starts FFmpeg on `stream_url` writing "<station> - YYYY-MM-DD HH-MM.mp3" (local time of
// `now`) into the resolved folder, or the first free "... 2.mp3", "... 3.mp3" when that
// name is taken. Returns the file's full path.
Result<std::string> start_recording(RecorderState& state, const std::string& radio_name,
                                    const std::string& stream_url, const std::string& output_dir,
                                    const FfmpegPlaces& places,
                                    std::time_t now = std::time(nullptr));

// Asks FFmpeg to finish the file ("q" on its input, then signals should it not react) and
// waits for it to exit.
// Stopping when nothing records succeeds.
Status stop_recording(RecorderState& state);

// True while a recording runs; forgets a FFmpeg that has ended on its own.
bool is_recording(RecorderState& state);

}  // namespace ondalume
