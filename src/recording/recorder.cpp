#include "recording/recorder.hpp"

#include <signal.h>

#include <chrono>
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

// FFmpeg reads "q" only between packets: a stream that stalls without closing, or a
// reconnect in progress, keeps it from ever seeing the request. After a grace period the
// request goes again as SIGINT (which FFmpeg treats as "q"), then as SIGTERM, since a
// blocked network read gives way only to a second signal. Either way FFmpeg closes its file.
// Returns once FFmpeg has exited.
Status finish(ChildProcess& ffmpeg) {
  using std::chrono::seconds;
  // A FFmpeg that already ended cannot take the request; waiting then returns at once.
  (void)ffmpeg.write_input("q\n");
  ffmpeg.close_input();
  for (auto [grace, signal_number] : {std::pair{seconds(3), SIGINT}, {seconds(2), SIGTERM}}) {
    auto ended = ffmpeg.wait_for(grace);
    if (!ended) return fail(ended.error());
    if (ended.value()) return done();
    (void)ffmpeg.send_signal(signal_number);
  }
  auto ended = ffmpeg.wait();
  if (!ended) return fail(ended.error());
  return done();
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
  spec.end_with_program = true;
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
  auto finished = finish(ffmpeg);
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
