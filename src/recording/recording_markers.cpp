#include "recording/recording_markers.hpp"

#include <fstream>

#include "recording/file_names.hpp"
#include "recording/id3_chapters.hpp"
#include "recording/messages.hpp"
#include "recording/mp3_audio.hpp"

namespace ondalume {

namespace fs = std::filesystem;

double recorded_seconds(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  auto start = audio_start(in);
  if (!start) return 0;
  unsigned char header[4];
  in.seekg(static_cast<std::streamoff>(*start));
  if (!in.read(reinterpret_cast<char*>(header), 4)) return 0;
  auto frame = mp3_frame(header);
  if (!frame) return 0;
  std::error_code error;
  auto size = fs::file_size(path, error);
  if (error || size <= *start) return 0;
  return static_cast<double>(size - *start) / (frame->bitrate_kbps * 125.0);
}

void RecordingMarkers::begin(const std::string& mp3_path, const std::string& stream_url) {
  std::lock_guard lock(mutex_);
  if (mp3_path == finished_path_) return;
  follower_.reset();
  path_ = mp3_path;
  fs::path file = path_from_utf8(mp3_path);
  follower_ =
      std::make_unique<TitleFollower>(stream_url, [file] { return recorded_seconds(file); });
}

void RecordingMarkers::finish(const std::string& mp3_path, const std::string& radio_name,
                              std::time_t started) {
  std::unique_ptr<TitleFollower> follower;
  {
    std::lock_guard lock(mutex_);
    finished_path_ = mp3_path;
    if (path_ == mp3_path) follower = std::move(follower_);
  }
  ChapterTag tag;
  if (follower) {
    follower->stop();
    tag.markers = follower->markers();
  }
  fs::path file = path_from_utf8(mp3_path);
  if (!names_regular_file(file)) return;
  // An ID3v2.4 time stamp, to the minute as the file's name has it.
  tag.tags = {radio_name, local_time_text(started, "%Y-%m-%dT%H:%M"), name_stem(file)};
  (void)write_chapter_tag(file, tag);
}

Result<std::vector<SongMarker>> read_recording_markers(const std::string& input_path) {
  fs::path file = path_from_utf8(input_path);
  if (!has_mp3_extension(file) || !names_regular_file(file))
    return fail(recording_messages::kNotAnMp3ToTrim);
  auto tag = read_chapter_tag(file);
  if (!tag) return fail(tag.error());
  return std::move(tag).value().markers;
}

}  // namespace ondalume
