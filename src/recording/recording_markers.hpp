#pragma once
// The song markers of recordings: followed from the station while a recording runs, kept
// in the file as chapters once it has finished, and read back for the editor.
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "recording/song_markers.hpp"
#include "recording/title_follower.hpp"

namespace ondalume {

// Seconds of audio the MP3 at `path` holds so far, from its size and the bit rate of its
// first frame (the recorder writes at a constant rate and flushes every packet); 0 while
// FFmpeg has not written any audio yet.
double recorded_seconds(const std::filesystem::path& path);

// The markers of the recording that runs. begin() and finish() may come from different
// threads, and in either order when a recording ends at once.
class RecordingMarkers {
 public:
  // Starts following the station's titles for the recording written to `mp3_path`.
  void begin(const std::string& mp3_path, const std::string& stream_url);
  // Stops following and writes the markers found, the station as album, the start's local
  // date and time and the file's name as title into the finished file. A file that is gone
  // or cannot take them is left as it is.
  void finish(const std::string& mp3_path, const std::string& radio_name, std::time_t started);

 private:
  std::mutex mutex_;
  std::string path_;
  std::unique_ptr<TitleFollower> follower_;
  std::string finished_path_;  // a begin() that comes after its finish() starts nothing
};

// The markers kept in a recording's chapters, in time order; empty when it has none.
Result<std::vector<SongMarker>> read_recording_markers(const std::string& input_path);

}  // namespace ondalume
