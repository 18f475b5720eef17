#pragma once
// The public chart as the program held it on the latest days it read it. The chart itself
// says nothing of the day before, so a song's movement comes from the chart held on an
// earlier day; and the chart's own picture of a song can stand in for a cover that
// MusicBrainz does not have. Kept in one small file beside the cover cache:
//   {"days":[{"day":"2026-12-14","songs":[{"key":"<cover key>","rank":3,"artwork":"https://…"}]},
//            {"day":"2026-12-15","songs":[…]}]}
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lookups/chart_feed.hpp"

namespace ondalume {

// <user data>/br.com.ondalume.desktop/top-songs-chart.json
std::filesystem::path chart_history_file();

// The local calendar day of `when`, as "YYYY-MM-DD" (so that days compare as text).
std::string local_day(std::chrono::system_clock::time_point when);

// Sets each song's previous rank from the latest day before `today` held in `file` (null for
// a song that day did not hold), then records today's chart beside that day. A missing or
// unreadable file means no earlier day; a failed write costs only the next day's movements.
void apply_chart_history(std::vector<ChartSong>& songs, const std::string& today,
                         const std::filesystem::path& file);

// The picture the latest held chart named for the song with this cover key, if any.
std::optional<std::string> held_chart_artwork(const std::string& cover_key,
                                              const std::filesystem::path& file);

}  // namespace ondalume
