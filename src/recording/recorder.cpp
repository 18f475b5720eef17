#include "recording/recorder.hpp"

#include <exception>
#include <vector>

#include "recording/file_names.hpp"
#include "recording/messages.hpp"
#include "recording/recordings_library.hpp"

namespace ondalume {

namespace text = recording_messages;

namespace {

// Holds the recorder's lock; leaving by an exception marks the state broken.
class RecorderLock {
 public:
  explicit RecorderLock(RecorderState& state)
      : state_(state), lock_(state.mutex), exceptions_(std::uncaught_exceptions()) {}
  ~RecorderLock() {
    if (std::uncaught_exceptions() > exceptions_) state_.broken = true;
  }
  RecorderLock(const RecorderLock&) = delete;
  RecorderLock& operator=(const RecorderLock&) = delete;

 private:
  RecorderState& state_;
  std::lock_guard<std::mutex> lock_;
  int exceptions_;
};

bool is_http_address(const std::string& url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

std::vector<std::string> record_arguments(const std::string& stream_url,
                                          const std::string& output_path) {
  return {"-hide_banner", "-loglevel", "error", "-y",
          "-reconnect", "1", "-reconnect_streamed", "1", "-reconnect_delay_max", "8",
          "-i", stream_url, "-vn", "-c:a", "libmp3lame", "-b:a", "192k", output_path};
}

std::string numbered(int i) { return i == 1 ? std::string() : " " + std::to_string(i); }

}  // namespace

Result<std::string> start_recording(RecorderState& state, const std::string& radio_name,
                                    const std::string& stream_url, const std::string& output_dir,
                                    const FfmpegPlaces& places, std::time_t now) {
  if (!is_http_address(stream_url)) return fail(text::kStreamNotHttp);
  RecorderLock lock(state);
  if (state.broken) return fail(text::kRecorderBusy);
  if (state.recording) return fail(text::kAlreadyRecording);

  auto folder = resolve_recordings_dir(output_dir);
  if (!folder) return fail(folder.error());
  // A second recording of the same station within the same minute gets its own file
  // instead of overwriting the first.
  auto output = first_free_mp3(folder.value(), recording_stem(radio_name, now), numbered);
  if (!output) return fail(text::kNoFreeRecordingName);

  std::string ffmpeg = find_ffmpeg(places);
  ChildSpec spec;
  spec.program = ffmpeg;
  spec.args = record_arguments(stream_url, output->string());
  spec.input = ChildInput::Pipe;
  auto child = start_child(spec);
  if (!child) return fail(with_cause(text::kRecorderStartFailed + ffmpeg, child.error()));
  state.recording.emplace(std::move(child).value());
  return path_text(*output);
}

Status stop_recording(RecorderState& state) {
  RecorderLock lock(state);
  if (state.broken) return fail(text::kRecorderBusy);
  if (!state.recording) return done();
  ChildProcess ffmpeg = std::move(*state.recording);
  state.recording.reset();
  // A FFmpeg that already ended cannot take the request; waiting then returns at once.
  (void)ffmpeg.write_input("q\n");
  ffmpeg.close_input();
  auto finished = ffmpeg.wait();
  if (!finished) return fail(with_cause(text::kFinishFailed, finished.error()));
  return done();
}

bool is_recording(RecorderState& state) {
  RecorderLock lock(state);
  if (state.broken) return true;
  if (!state.recording) return false;
  auto ended = state.recording->try_wait();
  if (ended && ended.value()) {
    state.recording.reset();
    return false;
  }
  return true;
}

}  // namespace ondalume
