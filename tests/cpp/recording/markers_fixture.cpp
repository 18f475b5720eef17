// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

#include "recording/markers_fixture.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "recording/recording_fixture.hpp"
#include "support/run_program.hpp"

namespace recording_testing {

using testing_support::run_program;

namespace {

std::vector<std::string> tone_input(double seconds) {
  return {
      "-hide_banner", "-loglevel",
      "error",        "-y",
      "-f",           "lavfi",
      "-i",           "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds)};
}

}  // namespace

void make_tagged_mp3(const fs::path& path, double seconds, int id3_version) {
  auto args = tone_input(seconds);
  args.insert(args.end(), {"-c:a", "libmp3lame", "-b:a", "192k", "-id3v2_version",
                           std::to_string(id3_version), path.string()});
  auto run = run_program("/usr/bin/ffmpeg", args);
  if (run.exit_code != 0) throw std::runtime_error("ffmpeg tone: " + run.err);
}

void make_mp3_with_ffmpeg_chapters(const fs::path& path, double seconds,
                                   const std::vector<std::pair<double, std::string>>& chapters,
                                   int id3_version) {
  std::string metadata = ";FFMETADATA1\n";
  for (size_t i = 0; i < chapters.size(); ++i) {
    auto start = static_cast<long>(chapters[i].first * 1000);
    auto end =
        static_cast<long>((i + 1 < chapters.size() ? chapters[i + 1].first : seconds) * 1000);
    metadata += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(start) +
                "\nEND=" + std::to_string(end) + "\ntitle=" + chapters[i].second + "\n";
  }
  fs::path metadata_file = path;
  metadata_file += ".ffmetadata";
  write_file(metadata_file, metadata);
  auto args = tone_input(seconds);
  args.insert(args.end(), {"-i", metadata_file.string(), "-map", "0:a", "-map_chapters", "1",
                           "-c:a", "libmp3lame", "-b:a", "192k", "-id3v2_version",
                           std::to_string(id3_version), path.string()});
  auto run = run_program("/usr/bin/ffmpeg", args);
  fs::remove(metadata_file);
  if (run.exit_code != 0) throw std::runtime_error("ffmpeg chapters: " + run.err);
}

ProbedTags probe_chapters(const fs::path& path) {
  auto run = run_program("/usr/bin/ffprobe", {"-v", "error", "-show_chapters", "-show_format",
                                              "-of", "json", path.string()});
  if (run.exit_code != 0) throw std::runtime_error("ffprobe: " + run.err);
  auto json = nlohmann::json::parse(run.out);
  ProbedTags probed;
  for (const auto& chapter : json.value("chapters", nlohmann::json::array()))
    probed.chapters.push_back({std::stod(chapter.value("start_time", "0")),
                               std::stod(chapter.value("end_time", "0")),
                               chapter.value("tags", nlohmann::json::object()).value("title", "")});
  const auto& format = json["format"];
  auto tags = format.value("tags", nlohmann::json::object());
  probed.album = tags.value("album", "");
  probed.date = tags.value("date", "");
  probed.title = tags.value("title", "");
  probed.duration = std::stod(format.value("duration", "0"));
  return probed;
}

bool decodes_cleanly(const fs::path& path, std::string* report) {
  auto decoded = run_program("/usr/bin/mpg123", {"-q", "-t", path.string()});
  auto checked = run_program("/usr/bin/mp3val", {path.string()});
  bool clean = decoded.exit_code == 0 && decoded.err.empty() && checked.exit_code == 0 &&
               checked.out.find("WARNING") == std::string::npos &&
               checked.out.find("ERROR") == std::string::npos;
  if (report) *report = decoded.err + checked.out;
  return clean;
}

}  // namespace recording_testing
