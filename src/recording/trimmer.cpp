#include "recording/trimmer.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/process.hpp"
#include "recording/file_names.hpp"
#include "recording/messages.hpp"
#include "text/song_text.hpp"

namespace ondalume {

namespace fs = std::filesystem;
namespace text = recording_messages;

namespace {

// Seconds with exactly three decimals and a dot, whatever the user's locale.
std::string three_decimals(double seconds) {
  char buffer[64];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, seconds,
                               std::chars_format::fixed, 3);
  return std::string(buffer, written.ptr);
}

std::vector<std::string> cut_arguments(const std::string& input, double start, double length,
                                       const std::string& output) {
  return {"-hide_banner", "-loglevel", "error", "-nostdin",
          "-i", input, "-ss", three_decimals(start), "-t", three_decimals(length),
          "-map", "0:a:0", "-vn", "-c:a", "libmp3lame", "-b:a", "192k", "-y", output};
}

std::string edited(int i) {
  return i == 1 ? std::string(" - editado") : " - editado " + std::to_string(i);
}

}  // namespace

Result<std::string> trim_recording(const std::string& input_path, double start_seconds,
                                   double end_seconds, const FfmpegPlaces& places) {
  if (!std::isfinite(start_seconds) || !std::isfinite(end_seconds) || start_seconds < 0 ||
      start_seconds >= end_seconds)
    return fail(text::kInvalidRange);
  fs::path source(input_path);
  if (!has_mp3_extension(source) || !names_regular_file(source)) return fail(text::kNotAnMp3ToTrim);
  fs::path folder = source.parent_path();
  if (folder.empty()) return fail(text::kNoSourceFolder);
  std::string stem = name_stem(source);
  if (!is_valid_utf8(stem) || trim_unicode_space(stem).empty()) return fail(text::kInvalidStem);
  auto output = first_free_mp3(folder, stem, edited);
  if (!output) return fail(text::kNoFreeEditedName);

  std::string ffmpeg = find_ffmpeg(places);
  ChildSpec spec;
  spec.program = ffmpeg;
  spec.args = cut_arguments(input_path, start_seconds, end_seconds - start_seconds,
                            output->string());
  spec.input = ChildInput::Empty;
  spec.error = ChildOutput::Capture;
  auto outcome = run_to_completion(spec);
  if (!outcome) return fail(with_cause(text::kEditorStartFailed + ffmpeg, outcome.error()));

  if (outcome.value().exit_status != 0) {
    // The name was free when the cut began, so whatever stands there now is this cut's
    // unfinished output: remove it rather than leave a broken MP3 in the folder.
    std::error_code ignored;
    if (names_regular_file(*output)) fs::remove(*output, ignored);
    std::string detail = trim_unicode_space(valid_utf8(outcome.value().error_output));
    if (detail.empty()) return fail(std::string(text::kSaveSectionFailed) + ".");
    return fail(with_cause(text::kSaveSectionFailed, detail));
  }
  if (!names_regular_file(*output)) return fail(text::kEditorMadeNoFile);
  return path_text(*output);
}

}  // namespace ondalume
