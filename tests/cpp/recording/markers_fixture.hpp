#pragma once
// What the song-marker tests share: MP3s as FFmpeg tags them, ffprobe's view of their
// chapters, and checks that a file still decodes from end to end.
#include <filesystem>
#include <string>
#include <vector>

namespace recording_testing {

// A sine tone of `seconds` at 192 kbit/s as the recorder's FFmpeg writes it: an ID3v2 tag
// (of `id3_version`, 0 for none) and a Xing header before the audio.
void make_tagged_mp3(const std::filesystem::path& path, double seconds, int id3_version = 4);

// The same tone with chapters FFmpeg itself writes, from (start seconds, title) pairs.
void make_mp3_with_ffmpeg_chapters(const std::filesystem::path& path, double seconds,
                                   const std::vector<std::pair<double, std::string>>& chapters,
                                   int id3_version);

struct ProbedChapter {
  double start = 0;
  double end = 0;
  std::string title;
};
struct ProbedTags {
  std::vector<ProbedChapter> chapters;
  std::string album, date, title;
  double duration = 0;
};
// What `ffprobe -show_chapters -show_format` reads from the file.
ProbedTags probe_chapters(const std::filesystem::path& path);

// True when mpg123 decodes the whole file without an error and mp3val finds no fault.
bool decodes_cleanly(const std::filesystem::path& path, std::string* report = nullptr);

}  // namespace recording_testing
