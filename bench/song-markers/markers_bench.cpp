// The song markers' two costs, driven by run.sh:
//   markers_bench write MP3 COUNT   writes COUNT chapters (and the tags) into MP3, as a
//                                   recording's end does;
//   markers_bench follow URL SECONDS follows the station's titles for SECONDS and prints the
//                                   CPU this process used (the follower's thread and its
//                                   connection) as a share of one core, and what it received.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "recording/id3_chapters.hpp"
#include "recording/title_follower.hpp"

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int write(const char* mp3, int count) {
  ondalume::ChapterTag tag;
  tag.tags = {"Radio Bench", "2026-12-15T22:48", "Radio Bench - 2026-12-15 22-48"};
  for (int i = 0; i < count; ++i)
    tag.markers.push_back(
        ondalume::song_marker(i * 3600.0 / count, "Artista " + std::to_string(i) + " - Musica"));
  auto written = ondalume::write_chapter_tag(mp3, tag);
  if (!written) std::fprintf(stderr, "%s\n", written.error().c_str());
  return written ? 0 : 1;
}

int follow(const char* url, int seconds) {
  auto start = std::chrono::steady_clock::now();
  double cpu_before = cpu_seconds();
  ondalume::TitleFollower follower(url, [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  follower.stop();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double cpu = cpu_seconds() - cpu_before;
  std::printf(
      "follower: %.3f%% of one core (%.3f s CPU in %.1f s), %.1f kB/s received, %zu markers\n",
      100 * cpu / wall, cpu, wall, follower.bytes_received() / wall / 1000,
      follower.markers().size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 4 && mode == "write") return write(argv[2], std::atoi(argv[3]));
  if (argc == 4 && mode == "follow") return follow(argv[2], std::atoi(argv[3]));
  std::fprintf(stderr, "usage: markers_bench write MP3 COUNT | follow URL SECONDS\n");
  return 2;
}
