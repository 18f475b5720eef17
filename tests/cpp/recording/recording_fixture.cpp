// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

#include "recording/recording_fixture.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/run_program.hpp"

namespace recording_testing {

using testing_support::run_program;

// Supplies the recording tests with scratch folders, temporary environment variables, generated
// and measured MP3 files, a looping radio station and a fake FFmpeg. The station sends its MP3 at
// the pace of playback and counts the bytes, from which tests learn how many seconds went out. The
// fake FFmpeg is a generated shell script: write_stand_in creates it in a folder, its runs log
// their arguments under "runs" there, and logged_runs reads them back from the same folder.
ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "ondalume-rec-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

// The error_code overload keeps a failed removal from throwing out of a destructor.
ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// A nullopt value unsets the variable, while an empty string leaves it set but empty. Objects for
// the same name must end in reverse order, or an outdated value is restored.
ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // Copied into a string, because the pointer from getenv may not survive the setenv below.
  if (const char* old = std::getenv(name)) previous_ = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
  tzset();  // local time follows a changed TZ only after this
}

ScopedEnv::~ScopedEnv() {
  if (previous_)
    setenv(name_.c_str(), previous_->c_str(), 1);
  else
    unsetenv(name_.c_str());
  tzset();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Gives an empty string for a file that cannot be opened, the same as for an empty file.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Leaves out the ID3 tag and the Xing header, so the file is MP3 frames alone and can be repeated
// end to start as a stream.
void make_tone_mp3(const fs::path& path, double seconds, const std::string& bitrate) {
  auto run = run_program(
      "/usr/bin/ffmpeg",
      {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
       "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds), "-c:a",
       "libmp3lame", "-b:a", bitrate, "-id3v2_version", "0", "-write_xing", "0", path.string()});
  if (run.exit_code != 0) throw std::runtime_error("ffmpeg tone: " + run.err);
}

Probe probe(const fs::path& path) {
  auto run = run_program("/usr/bin/ffprobe", {"-v", "error", "-show_format", "-show_streams", "-of",
                                              "json", path.string()});
  Probe result;
  if (run.exit_code != 0) return result;
  // Parsing with exceptions turned off yields a discarded value for bad JSON, which returns a
  // result whose ok was never set.
  auto json = nlohmann::json::parse(run.out, nullptr, false);
  if (json.is_discarded()) return result;
  result.ok = true;
  result.format = json["format"].value("format_name", "");
  // ffprobe writes durations and bit rates as JSON strings, hence the conversion from text.
  result.duration = std::stod(json["format"].value("duration", "0"));
  bool audio_seen = false;
  for (const auto& stream : json["streams"]) {
    std::string type = stream.value("codec_type", "");
    if (type == "video") result.has_video = true;
    // Codec and bit rate come from the first audio stream; later ones are ignored.
    if (type == "audio" && !audio_seen) {
      audio_seen = true;
      result.codec = stream.value("codec_name", "");
      result.bit_rate = std::stol(stream.value("bit_rate", "0"));
    }
  }
  return result;
}

// Port 0 requests a free port. The number obtained is kept in port_, so the address stays the same
// after go_down and come_back.
Mp3StreamServer::Mp3StreamServer(std::string mp3, int kbps)
    : mp3_(std::move(mp3)), kbps_(kbps), server_(on_the_air(0)), port_(server_->port()) {}

// The handler keeps `this`, so the object must stay in place while its server runs.
std::unique_ptr<testing_support::TestServer> Mp3StreamServer::on_the_air(uint16_t port) {
  return std::make_unique<testing_support::TestServer>(
      [this](const testing_support::Request&, testing_support::Connection& connection) {
        serve(connection);
      },
      port);
}

std::string Mp3StreamServer::url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/live";
}

void Mp3StreamServer::go_down() {
  server_.reset();
}

void Mp3StreamServer::come_back() {
  server_ = on_the_air(port_);
}

void Mp3StreamServer::serve(testing_support::Connection& connection) {
  ++connections_;
  if (!connection.write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n")) return;
  // A tenth of a second of audio: at 128 kbit/s, 128 * 1000 / 8 / 10 = 1600 bytes, sent every 100
  // ms.
  const size_t slice = static_cast<size_t>(kbps_) * 1000 / 8 / 10;
  size_t offset = 0;
  for (;;) {
    std::string chunk;
    // Wraps around at the end of the MP3, which must not be empty. With 4000 bytes, the third
    // slice takes the last 800 and then the first 800, leaving offset at 800.
    while (chunk.size() < slice) {
      size_t take = std::min(slice - chunk.size(), mp3_.size() - offset);
      chunk += mp3_.substr(offset, take);
      offset = (offset + take) % mp3_.size();
    }
    if (!connection.write(chunk)) return;
    bytes_sent_ += chunk.size();
    if (!connection.pause_ms(100)) return;
  }
}

// Adds up what went out over all connections: 48000 bytes at 128 kbit/s are 3.0 seconds.
double Mp3StreamServer::seconds_sent() const {
  return static_cast<double>(bytes_sent_) * 8 / (kbps_ * 1000.0);
}

// Gives up after about 30 seconds (3000 waits of 10 ms) and returns false if too little was sent.
bool Mp3StreamServer::wait_until_sent(double seconds) const {
  for (int i = 0; i < 3000 && seconds_sent() < seconds; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return seconds_sent() >= seconds;
}

fs::path write_stand_in(const fs::path& folder, const StandIn& behaviour) {
  fs::create_directories(folder / "runs");
  // Arguments are logged with a NUL after each, in a file named after the script's process id, so
  // runs do not overwrite one another. The empty `for` loop leaves the last argument, the output
  // path, in `last`.
  std::string script = "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + (folder / "runs").string() +
                       "/run-'$$\n"
                       "for last; do :; done\n";
  // write_audio counts only together with create_output: 8192 zero bytes stand for audio,
  // otherwise the file is left empty.
  if (behaviour.create_output)
    script += behaviour.write_audio ? "head -c 8192 /dev/zero > \"$last\"\n" : ": > \"$last\"\n";
  // Ends at a line holding just "q", or when standard input closes.
  if (behaviour.wait_for_q)
    script += "while IFS= read -r line; do [ \"$line\" = q ] && break; done\n";
  // The text goes between single quotes in the script, so it must not contain one itself.
  if (!behaviour.error_text.empty()) script += "printf '%s' '" + behaviour.error_text + "' >&2\n";
  script += "exit " + std::to_string(behaviour.exit_code) + "\n";
  fs::path program = folder / "fake-ffmpeg";
  write_file(program, script);
  fs::permissions(program, fs::perms::owner_all);
  return program;
}

// Runs come in directory order, which is unspecified, so do not take it for the order of launch.
std::vector<std::vector<std::string>> logged_runs(const fs::path& folder) {
  std::vector<std::vector<std::string>> runs;
  if (!fs::exists(folder / "runs")) return runs;
  for (const auto& entry : fs::directory_iterator(folder / "runs")) {
    std::string text = read_file(entry.path());
    std::vector<std::string> args;
    size_t start = 0;
    // Splits at the NUL that ends each argument, so spaces, line breaks and empty arguments
    // survive.
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
      args.push_back(text.substr(start, end - start));
    runs.push_back(args);
  }
  return runs;
}

}  // namespace recording_testing
