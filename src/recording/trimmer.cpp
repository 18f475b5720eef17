#include "recording/trimmer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/process.hpp"
#include "recording/file_names.hpp"
#include "recording/id3_chapters.hpp"
#include "recording/messages.hpp"
#include "text/song_text.hpp"

namespace ondalume {

namespace fs = std::filesystem;
namespace text = recording_messages;

namespace {

// Seconds with exactly three decimals and a dot, whatever the user's locale.
std::string three_decimals(double seconds) {
  char buffer[64];
  auto written =
      std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 3);
  return std::string(buffer, written.ptr);
}

std::vector<std::string> cut_arguments(const std::string& input, double start, double length,
                                       const std::string& output) {
  return {"-hide_banner", "-loglevel",
          "error",        "-nostdin",
          "-i",           input,
          "-ss",          three_decimals(start),
          "-t",           three_decimals(length),
          "-map",         "0:a:0",
          "-vn",          "-c:a",
          "libmp3lame",   "-b:a",
          "192k",         "-y",
          output};
}

std::string edited(int i) {
  return i == 1 ? std::string(" - editado") : " - editado " + std::to_string(i);
}

std::string numbered(int i) {
  return i == 1 ? std::string() : " " + std::to_string(i);
}

// A station may send a whole paragraph as its title; a file name keeps its first bytes,
// cut where a character ends.
constexpr std::size_t kSongPartBytes = 120;

std::string song_name_part(const std::string& song_title) {
  std::string part = safe_name_part(song_title);
  if (part.size() <= kSongPartBytes) return part;
  std::size_t cut = kSongPartBytes;
  while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) --cut;
  return safe_name_part(part.substr(0, cut));
}

std::optional<fs::path> output_path(const fs::path& folder, const std::string& stem,
                                    const std::string& song_title) {
  std::string song = song_name_part(song_title);
  if (song.empty()) return first_free_mp3(folder, stem, edited);
  return first_free_mp3(folder, stem + " - " + song, numbered);
}

// The source's tags and the markers within the cut go into the copy; the copy stands
// whatever becomes of them.
void copy_markers(const fs::path& source, const fs::path& copy, double start, double end) {
  auto tag = read_chapter_tag(source);
  if (!tag) return;
  ChapterTag copied;
  copied.tags = tag.value().tags;
  copied.tags.title = name_stem(copy);
  copied.markers = markers_within(tag.value().markers, start, end);
  (void)write_chapter_tag(copy, copied);
}

}  // namespace

std::vector<SongMarker> markers_within(const std::vector<SongMarker>& markers, double start_seconds,
                                       double end_seconds) {
  std::vector<SongMarker> within;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const SongMarker& marker = markers[i];
    bool playing_at_start =
        marker.start_seconds <= start_seconds &&
        (i + 1 == markers.size() || markers[i + 1].start_seconds > start_seconds);
    if (marker.start_seconds >= end_seconds) break;
    if (marker.start_seconds < start_seconds && !playing_at_start) continue;
    SongMarker moved = marker;
    moved.start_seconds = std::max(0.0, marker.start_seconds - start_seconds);
    within.push_back(std::move(moved));
  }
  return within;
}

Result<std::string> trim_recording(const std::string& input_path, double start_seconds,
                                   double end_seconds, const FfmpegPlaces& places,
                                   const std::string& song_title) {
  if (!std::isfinite(start_seconds) || !std::isfinite(end_seconds) || start_seconds < 0 ||
      start_seconds >= end_seconds)
    return fail(text::kInvalidRange);
  fs::path source = path_from_utf8(input_path);
  if (!has_mp3_extension(source) || !names_regular_file(source)) return fail(text::kNotAnMp3ToTrim);
  fs::path folder = source.parent_path();
  if (folder.empty()) return fail(text::kNoSourceFolder);
  std::string stem = name_stem(source);
  if (!is_valid_utf8(stem) || trim_unicode_space(stem).empty()) return fail(text::kInvalidStem);
  auto output = output_path(folder, stem, song_title);
  if (!output) return fail(text::kNoFreeEditedName);

  std::string ffmpeg = find_ffmpeg(places);
  ChildSpec spec;
  spec.program = ffmpeg;
  spec.args =
      cut_arguments(input_path, start_seconds, end_seconds - start_seconds, utf8_of_path(*output));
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
  copy_markers(source, *output, start_seconds, end_seconds);
  return path_text(*output);
}

}  // namespace ondalume
