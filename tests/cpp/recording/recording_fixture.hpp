#pragma once
// What the recording tests share: scratch folders, MP3 data made by the real FFmpeg, a
// stream server that sends real MP3 audio in real time, ffprobe's view of a file, and a
// stand-in FFmpeg that logs the arguments it was started with.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/test_server.hpp"

namespace recording_testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable for the test's duration.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

void write_file(const fs::path& path, const std::string& bytes);
std::string read_file(const fs::path& path);

// A sine tone of `seconds` encoded as MP3 by the real FFmpeg, without ID3 or Xing
// headers, so the bytes can also be streamed in a loop.
void make_tone_mp3(const fs::path& path, double seconds, const std::string& bitrate = "128k");

struct Probe {
  bool ok = false;
  std::string format;  // "mp3"
  std::string codec;   // of the first audio stream
  long bit_rate = 0;   // of the first audio stream
  bool has_video = false;
  double duration = 0;  // seconds
};
Probe probe(const fs::path& path);

// Sends `mp3` (looped) to every client at `kbps`, paced in 100 ms slices, as a radio does.
class Mp3StreamServer {
 public:
  Mp3StreamServer(std::string mp3, int kbps);
  std::string url() const;
  // Seconds of audio sent so far, over all clients: what a recording can hold.
  double seconds_sent() const;
  // Waits (up to 30 s) until `seconds` of audio have been sent.
  bool wait_until_sent(double seconds) const;
  // The radio goes off the air: its connections drop and new ones are refused, until it
  // comes back on the same address.
  void go_down();
  void come_back();
  int connections() const { return connections_; }

 private:
  std::unique_ptr<testing_support::TestServer> on_the_air(uint16_t port);
  void serve(testing_support::Connection& connection);

  std::string mp3_;
  int kbps_;
  std::atomic<size_t> bytes_sent_{0};
  std::atomic<int> connections_{0};
  std::unique_ptr<testing_support::TestServer> server_;
  uint16_t port_;
};

// A shell script standing in for FFmpeg: it logs its arguments (one run per file in
// `log_dir`), then behaves as told.
struct StandIn {
  bool create_output = false;  // creates the file named by its last argument
  bool write_audio = false;    // ... and fills it as far as a file with sound in it goes
  bool wait_for_q = false;     // runs until "q" arrives on its input, as FFmpeg does
  std::string error_text;      // written to standard error
  int exit_code = 0;

  StandIn& creating_output() {
    create_output = true;
    return *this;
  }
  StandIn& writing_audio() {
    create_output = write_audio = true;
    return *this;
  }
  StandIn& waiting_for_q() {
    wait_for_q = true;
    return *this;
  }
  StandIn& failing(int code, std::string text = "") {
    exit_code = code;
    error_text = std::move(text);
    return *this;
  }
};
fs::path write_stand_in(const fs::path& folder, const StandIn& behaviour);
// The argument vectors of every run of the stand-in written in `folder`.
std::vector<std::vector<std::string>> logged_runs(const fs::path& folder);

}  // namespace recording_testing
