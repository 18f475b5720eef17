// A recording and a cut through the FFmpeg the program finds (on Windows the ffmpeg.exe built
// beside ondalume.exe, on Linux Debian's), into a folder and under a station name with
// accents: the stop request, the paths handed to FFmpeg and the names on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/utf8_path.hpp"
#include "platform/process.hpp"
#include "platform/program.hpp"
#include "recording/recorder.hpp"
#include "recording/trimmer.hpp"
#include "support/icy_server.hpp"

using namespace ondalume;
namespace fs = std::filesystem;

namespace {

FfmpegPlaces places() {
  FfmpegPlaces found;
  found.executable_dir = fs::path(ONDALUME_BINARY).parent_path();
  return found;
}

// FFmpeg's own verdict on a file: it decodes to its end without a complaint.
void expect_decodes(const std::string& file) {
  ChildSpec spec;
  spec.program = find_ffmpeg(places());
  spec.args = {"-v", "error", "-i", file, "-f", "null", "-"};
  spec.error = ChildOutput::Capture;
  auto outcome = run_to_completion(spec);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome.value().exit_status, 0) << file;
  EXPECT_EQ(outcome.value().error_output, "") << file;
}

class FfmpegRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        fs::temp_directory_path() / ("ondalume-ffmpeg-" + std::to_string(current_process_id()));
    folder_ = scratch_ / path_from_utf8("Gravações");
    fs::create_directories(folder_);
    // 192 kbit/s is 24,000 bytes/s: the server plays it in real time.
    const fs::path tone = scratch_ / "tone.mp3";
    ChildSpec spec;
    spec.program = find_ffmpeg(places());
    spec.args = {"-v",    "error", "-f",
                 "lavfi", "-i",    "sine=frequency=440:duration=4",
                 "-ac",   "2",     "-ar",
                 "44100", "-c:a",  "libmp3lame",
                 "-b:a",  "192k",  utf8_of_path(tone)};
    auto made = run_to_completion(spec);
    ASSERT_TRUE(made && made.value().exit_status == 0)
        << (made ? made.value().error_output : made.error());
    std::ifstream in(tone, std::ios::binary);
    tone_ = std::string(std::istreambuf_iterator<char>(in), {});
  }
  void TearDown() override { fs::remove_all(scratch_); }

  fs::path scratch_;
  fs::path folder_;
  std::string tone_;
};

}  // namespace

TEST_F(FfmpegRecording, RecordsStopsAndCutsUnderAccentedNames) {
  testing_support::IcyStream stream;
  stream.audio = tone_;
  stream.bytes_per_second = 24000;
  testing_support::IcyServer radio(stream);

  RecorderState recorder;
  auto started =
      start_recording(recorder, "Rádio Ação FM", radio.url(), utf8_of_path(folder_), places());
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(path_from_utf8(started.value()).parent_path(), folder_);
  EXPECT_EQ(utf8_of_path(path_from_utf8(started.value()).filename()).rfind("Rádio Ação FM - ", 0),
            0u)
      << started.value();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ASSERT_TRUE(stop_recording(recorder));  // "q" on FFmpeg's input
  ASSERT_TRUE(fs::exists(path_from_utf8(started.value())));
  expect_decodes(started.value());

  auto cut = trim_recording(started.value(), 0.5, 1.5, places(), "Canção Número 1");
  ASSERT_TRUE(cut) << cut.error();
  EXPECT_NE(utf8_of_path(path_from_utf8(cut.value()).filename()).find("Canção Número 1"),
            std::string::npos)
      << cut.value();
  expect_decodes(cut.value());
}
