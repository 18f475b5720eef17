#include "recording/recorder.hpp"

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/disk_space.hpp"
#include "platform/process.hpp"
#include "recording/file_names.hpp"
#include "recording/messages.hpp"
#include "recording/recordings_library.hpp"

namespace ondalume {

namespace fs = std::filesystem;
namespace text = recording_messages;
using namespace std::chrono_literals;

// One recording from FFmpeg's start to its end. FFmpeg is handled by the watcher thread
// alone: it reads FFmpeg's error output (so a pipe that fills up never blocks FFmpeg, and the
// last lines name the cause when FFmpeg gives up), checks the disk, carries out a finish
// request, reaps FFmpeg and reports the end.
class Recording {
 public:
  Recording(ChildProcess ffmpeg, RecordingDetails details, fs::path file,
            std::function<void(const FinishedRecording&)> on_finished)
      : ffmpeg_(std::move(ffmpeg)),
        pid_(ffmpeg_.pid()),
        details_(std::move(details)),
        file_(std::move(file)),
        on_finished_(std::move(on_finished)),
        watcher_([this] { watch(); }) {}
  ~Recording() {
    if (watcher_.joinable()) watcher_.join();
  }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // The first request wins; the watcher carries it out within a moment.
  void request_finish(RecordingEnd why) {
    int none = kNoRequest;
    requested_.compare_exchange_strong(none, static_cast<int>(why));
  }
  // Waits for the watcher to have finished; whether waiting for FFmpeg worked.
  Status wait_finished() {
    if (watcher_.joinable()) watcher_.join();
    return outcome_;
  }
  bool ended() const { return ended_; }
  // Whether the finished file holds audio; read once wait_finished has returned.
  bool saved() const { return saved_; }
  const RecordingDetails& details() const { return details_; }
  int pid() const { return pid_; }

 private:
  static constexpr int kNoRequest = -1;
  static constexpr std::size_t kLogTail = 4096;
  // FFmpeg starts its file with an ID3 tag and an "Info" frame, under 700 bytes at 192 kbit/s:
  // a file below this holds at most two frames (52 ms) of sound.
  static constexpr std::uintmax_t kNoAudioBytes = 2048;
  static constexpr auto kTick = 200ms;
  static constexpr auto kDiskEvery = 2s;
  // How long a stop asked before FFmpeg has written any audio waits for its first frames.
  static constexpr auto kFirstAudioWait = 3s;

  void watch();
  bool holds_audio() const;
  void keep_log(const std::string& bytes);
  FinishedRecording conclude(const Result<int>& exit_status);
  std::string cause(const Result<int>& exit_status) const;

  ChildProcess ffmpeg_;
  const int pid_;
  const RecordingDetails details_;
  const fs::path file_;
  const std::function<void(const FinishedRecording&)> on_finished_;
  std::atomic<int> requested_{kNoRequest};
  std::atomic<bool> ended_{false};
  bool saved_ = true;
  Status outcome_ = done();
  std::string log_;      // the end of FFmpeg's error output
  std::thread watcher_;  // last: starts once everything it uses is in place
};

void Recording::watch() {
  using clock = std::chrono::steady_clock;
  std::optional<clock::time_point> requested_at, asked_at;
  int signals_sent = 0;
  auto next_disk_check = clock::now();
  for (;;) {
    auto chunk = ffmpeg_.read_captured_error_for(kTick);
    if (!chunk || !chunk.value()) break;  // FFmpeg has exited
    keep_log(*chunk.value());
    const auto now = clock::now();
    if (!requested_at && requested_ != kNoRequest) requested_at = now;
    // A stop pressed in the first moments, or on a machine so busy that FFmpeg has not yet
    // written a frame, would leave a file of headers alone: it waits a little for the sound.
    const bool awaiting_audio = requested_ == static_cast<int>(RecordingEnd::Stopped) &&
                                requested_at && now - *requested_at < kFirstAudioWait &&
                                !holds_audio();
    if (!asked_at && requested_at && !awaiting_audio) {
      // A FFmpeg that already ended cannot take the request; it is reaped below.
      (void)ffmpeg_.write_input("q\n");
      ffmpeg_.close_input();
      asked_at = now;
    }
    if (asked_at) {
      // FFmpeg reads "q" only between packets: a stream that stalls without closing, or a
      // reconnect in progress, keeps it from ever seeing the request. The request then goes
      // again as an interrupt (which FFmpeg treats as "q"), then as an order to terminate,
      // since a blocked network read gives way only to a second one. Either way FFmpeg
      // closes its file.
      if (signals_sent == 0 && now - *asked_at >= 3s) {
        (void)ffmpeg_.ask_to_finish();
        ++signals_sent;
      } else if (signals_sent == 1 && now - *asked_at >= 5s) {
        (void)ffmpeg_.terminate();
        ++signals_sent;
      }
    } else if (now >= next_disk_check) {
      next_disk_check = now + kDiskEvery;
      auto left = free_disk_bytes(file_.parent_path());
      if (left && *left < kFreeToGoOn) request_finish(RecordingEnd::DiskLow);
    }
  }
  auto exit_status = ffmpeg_.wait();
  if (!exit_status) outcome_ = fail(exit_status.error());
  FinishedRecording finished = conclude(exit_status);
  saved_ = finished.saved;
  ended_ = true;  // before anyone hears of it, so a start right after the report succeeds
  if (on_finished_) on_finished_(finished);
}

bool Recording::holds_audio() const {
  std::error_code error;
  auto size = fs::file_size(file_, error);
  return !error && size >= kNoAudioBytes;
}

void Recording::keep_log(const std::string& bytes) {
  log_ += bytes;
  if (log_.size() > kLogTail) log_.erase(0, log_.size() - kLogTail);
}

FinishedRecording Recording::conclude(const Result<int>& exit_status) {
  const int requested = requested_;
  FinishedRecording finished{
      details_,
      requested == kNoRequest ? RecordingEnd::ByItself : static_cast<RecordingEnd>(requested),
      {}};
  // A file that holds nothing to listen to goes, however the recording ended: a stop asked
  // while the station had sent nothing must not leave an empty "recording" in the list.
  bool removed = false;
  if (!holds_audio()) {
    finished.saved = false;
    std::error_code error;
    if (names_regular_file(file_)) removed = fs::remove(file_, error);
  }
  if (finished.asked()) return finished;
  finished.message = finished.end == RecordingEnd::DiskLow
                         ? text::ended_for_disk(details_.radio_name)
                         : text::ended_by_itself(details_.radio_name, removed, cause(exit_status));
  return finished;
}

// FFmpeg's last two distinct lines of errors (the failure and what it caused, such as a host
// that does not resolve and the input error that followed), without their "[tcp @ 0x...] "
// prefixes; else how FFmpeg ended.
std::string Recording::cause(const Result<int>& exit_status) const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < log_.size()) {
    std::size_t end = log_.find('\n', start);
    if (end == std::string::npos) end = log_.size();
    std::string line = log_.substr(start, end - start);
    start = end + 1;
    if (line.starts_with('[')) {
      if (auto close = line.find("] "); close != std::string::npos) line.erase(0, close + 2);
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    line.erase(0, line.find_first_not_of(' '));
    // FFmpeg's note on repeats ("Last message repeated 4 times") names no cause.
    if (line.empty() || line.starts_with("Last message repeated") ||
        (!lines.empty() && lines.back() == line))
      continue;
    lines.push_back(valid_utf8(line));
  }
  if (lines.size() >= 2) return lines[lines.size() - 2] + "; " + lines.back();
  if (lines.size() == 1) return lines.back();
  if (!exit_status) return exit_status.error();
  const int status = exit_status.value();
  return status > 128 ? text::ffmpeg_signal(status - 128) : text::ffmpeg_exit_code(status);
}

// Holds the recorder's lock; leaving by an exception marks the state broken.
class RecorderLock {
 public:
  explicit RecorderLock(RecorderState& state)
      : state_(state), lock_(state.mutex_), exceptions_(std::uncaught_exceptions()) {}
  ~RecorderLock() {
    if (std::uncaught_exceptions() > exceptions_) state_.broken_ = true;
  }
  RecorderLock(const RecorderLock&) = delete;
  RecorderLock& operator=(const RecorderLock&) = delete;

 private:
  RecorderState& state_;
  std::lock_guard<std::mutex> lock_;
  int exceptions_;
};

namespace {

bool is_http_address(const std::string& url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

// FFmpeg would keep up to 256 KiB (about 11 s) in its buffer; "-flush_packets 1" writes every
// packet as it comes, so a FFmpeg that is killed or a machine that loses power leaves all but
// the last moment of the recording in the file.
std::vector<std::string> record_arguments(const std::string& stream_url,
                                          const std::string& output_path) {
  return {"-hide_banner",
          "-loglevel",
          "error",
          "-y",
          "-reconnect",
          "1",
          "-reconnect_streamed",
          "1",
          "-reconnect_delay_max",
          "8",
          "-i",
          stream_url,
          "-vn",
          "-c:a",
          "libmp3lame",
          "-b:a",
          "192k",
          "-flush_packets",
          "1",
          output_path};
}

std::string numbered(int i) {
  return i == 1 ? std::string() : " " + std::to_string(i);
}

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void to_json(OrderedJson& json, const RecordingDetails& details) {
  json = {{"path", details.path},
          {"radioName", details.radio_name},
          {"streamUrl", details.stream_url},
          {"startedAt", details.started_at_ms}};
}

void to_json(OrderedJson& json, const StoppedRecording& stopped) {
  json = {{"path", stopped.path}, {"saved", stopped.saved}};
}

RecorderState::RecorderState() = default;

RecorderState::~RecorderState() {
  if (recording_) {
    recording_->request_finish(RecordingEnd::ProgramExit);
    (void)recording_->wait_finished();
  }
}

void RecorderState::forget_ended() {
  if (!recording_ || !recording_->ended()) return;
  (void)recording_->wait_finished();
  recording_.reset();
}

Result<std::string> start_recording(RecorderState& state, const std::string& radio_name,
                                    const std::string& stream_url, const std::string& output_dir,
                                    const FfmpegPlaces& places, std::time_t now) {
  if (!is_http_address(stream_url)) return fail(text::kStreamNotHttp);
  RecorderLock lock(state);
  if (state.broken_) return fail(text::kRecorderBusy);
  state.forget_ended();
  if (state.recording_ || state.finishing_) return fail(text::kAlreadyRecording);

  auto folder = resolve_recordings_dir(output_dir);
  if (!folder) return fail(folder.error());
  if (auto left = free_disk_bytes(folder.value()); left && *left < kFreeToStart)
    return fail(text::not_enough_disk(*left / kMegabyte));
  // A second recording of the same station within the same minute gets its own file
  // instead of overwriting the first.
  auto output = first_free_mp3(folder.value(), recording_stem(radio_name, now), numbered);
  if (!output) return fail(text::kNoFreeRecordingName);

  std::string ffmpeg = find_ffmpeg(places);
  ChildSpec spec;
  spec.program = ffmpeg;
  spec.args = record_arguments(stream_url, utf8_of_path(*output));
  spec.input = ChildInput::Pipe;
  spec.error = ChildOutput::Capture;
  spec.end_with_program = true;
  auto child = start_child(spec);
  if (!child) return fail(with_cause(text::kRecorderStartFailed + ffmpeg, child.error()));
  RecordingDetails details{path_text(*output), radio_name, stream_url, now_ms()};
  state.recording_ =
      std::make_unique<Recording>(std::move(child).value(), details, *output, state.on_finished_);
  return details.path;
}

Result<std::optional<StoppedRecording>> stop_recording(RecorderState& state, RecordingEnd why) {
  std::lock_guard one_stop_at_a_time(state.stopping_);
  std::unique_ptr<Recording> recording;
  {
    RecorderLock lock(state);
    if (state.broken_) return fail(text::kRecorderBusy);
    if (!state.recording_) return std::optional<StoppedRecording>();
    recording = std::move(state.recording_);
    state.finishing_ = true;
  }
  recording->request_finish(why);
  auto finished = recording->wait_finished();
  StoppedRecording stopped{recording->details().path, recording->saved()};
  recording.reset();
  {
    RecorderLock lock(state);
    state.finishing_ = false;
  }
  if (!finished) return fail(with_cause(text::kFinishFailed, finished.error()));
  return std::optional<StoppedRecording>(std::move(stopped));
}

bool is_recording(RecorderState& state) {
  RecorderLock lock(state);
  if (state.broken_) return true;
  state.forget_ended();
  return state.recording_ != nullptr || state.finishing_;
}

std::optional<RecordingDetails> current_recording(RecorderState& state) {
  RecorderLock lock(state);
  state.forget_ended();
  if (state.broken_ || !state.recording_) return std::nullopt;
  return state.recording_->details();
}

std::optional<int> recording_pid(RecorderState& state) {
  RecorderLock lock(state);
  state.forget_ended();
  if (state.broken_ || !state.recording_) return std::nullopt;
  return state.recording_->pid();
}

}  // namespace ondalume
