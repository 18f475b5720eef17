#pragma once
// Records a live stream to MP3 through FFmpeg. At most one recording runs at a time; its
// FFmpeg process is the backend's only shared mutable state.
//
// Each recording has a watcher thread of its own that follows FFmpeg from start to end. Every
// way a recording finishes (stopped, ended by itself, stopped for want of disk space, the
// program ending) ends in that thread, which then calls the recorder's `on_finished` once.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/ordered_json.hpp"
#include "core/result.hpp"
#include "recording/ffmpeg_locator.hpp"

namespace ondalume {

// What the pages know of the running recording, so a page loaded later can show it.
struct RecordingDetails {
  std::string path;  // of the MP3 being written, as the UI receives paths
  std::string radio_name;
  std::string stream_url;
  std::int64_t started_at_ms = 0;  // since 1970, UTC
};
void to_json(OrderedJson& json, const RecordingDetails& details);

enum class RecordingEnd {
  Stopped,      // stop_recording: the user or a schedule asked for it
  ProgramExit,  // the program is ending
  ByItself,     // FFmpeg ended without being asked: the stream failed, FFmpeg was killed...
  DiskLow,      // finished by the recorder: the disk was about to fill up
};

struct FinishedRecording {
  RecordingDetails details;
  RecordingEnd end = RecordingEnd::Stopped;
  // Why it ended, for the user, when nobody asked for it (ByItself, DiskLow); else empty.
  std::string message;
  // False when no audio had arrived: the file of headers alone (if FFmpeg made one) is gone.
  bool saved = true;
  bool asked() const { return end == RecordingEnd::Stopped || end == RecordingEnd::ProgramExit; }
};

// Below these the recordings folder's file system refuses a start, or finishes the
// recording in progress.
inline constexpr std::uint64_t kMegabyte = std::uint64_t{1024} * 1024;
inline constexpr std::uint64_t kFreeToStart = 100 * kMegabyte;
inline constexpr std::uint64_t kFreeToGoOn = 20 * kMegabyte;

class Recording;  // recorder.cpp

// What a stop finished: the recording's file, and whether it holds audio (when none had
// arrived from the station the file is removed rather than kept as a file of headers alone).
struct StoppedRecording {
  std::string path;
  bool saved = true;
};
void to_json(OrderedJson& json, const StoppedRecording& stopped);

// The recorder's one slot, for at most one recording at a time. Its lock and fields are its
// own: the operations below are the only way in.
class RecorderState {
 public:
  RecorderState();
  ~RecorderState();  // finishes a recording still running (as the program's end)
  RecorderState(const RecorderState&) = delete;
  RecorderState& operator=(const RecorderState&) = delete;

  // Called once per recording when it has finished, however it ended, on the recording's own
  // watcher thread: it must not call back into the recorder. Set before the first start.
  void set_on_finished(std::function<void(const FinishedRecording&)> on_finished) {
    on_finished_ = std::move(on_finished);
  }

 private:
  friend class RecorderLock;
  friend struct RecorderTestAccess;  // the tests' way to a broken slot
  friend Result<std::string> start_recording(RecorderState&, const std::string&, const std::string&,
                                             const std::string&, const FfmpegPlaces&, std::time_t);
  friend Result<std::optional<StoppedRecording>> stop_recording(RecorderState&, RecordingEnd);
  friend bool is_recording(RecorderState&);
  friend std::optional<RecordingDetails> current_recording(RecorderState&);
  friend std::optional<int> recording_pid(RecorderState&);
  // A recording that ended by itself has reported its end (or is about to): it leaves the
  // slot. Under the lock.
  void forget_ended();

  std::mutex mutex_;
  // Set for good when an operation ended by an unexpected fault while holding the lock:
  // the slot can no longer be trusted, so start and stop refuse and is_recording says yes.
  bool broken_ = false;
  // The running recording; empty when nothing records. A recording that has ended by itself
  // stays here until the next operation clears it, and counts as absent meanwhile.
  std::unique_ptr<Recording> recording_;
  // Set while a stop waits for FFmpeg to close the file. The stop holds `stopping_`, not
  // `mutex_`, meanwhile, so the windows' questions are answered at once: a recording still
  // finishing counts as running, and no new one starts before it is done.
  bool finishing_ = false;
  std::mutex stopping_;
  std::function<void(const FinishedRecording&)> on_finished_;
};

// Starts FFmpeg on `stream_url` writing "<station> - YYYY-MM-DD HH-MM.mp3" (local time of
// `now`) into the resolved folder, or the first free "... 2.mp3", "... 3.mp3" when that
// name is taken. Refused when the folder's file system has less than kFreeToStart left.
// Returns the file's full path.
Result<std::string> start_recording(RecorderState& state, const std::string& radio_name,
                                    const std::string& stream_url, const std::string& output_dir,
                                    const FfmpegPlaces& places,
                                    std::time_t now = std::time(nullptr));

// Asks FFmpeg to finish the file ("q" on its input, then signals should it not react) and
// waits for it to exit. Stopping when nothing records succeeds with nothing.
Result<std::optional<StoppedRecording>> stop_recording(RecorderState& state,
                                                       RecordingEnd why = RecordingEnd::Stopped);

// True while a recording runs; forgets a FFmpeg that has ended on its own.
bool is_recording(RecorderState& state);

// The running recording, if any.
std::optional<RecordingDetails> current_recording(RecorderState& state);

// The process id of the running recording's FFmpeg, if any (for tests and benchmarks).
std::optional<int> recording_pid(RecorderState& state);

}  // namespace ondalume
