#include "lookups/chart_history.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/build_settings.hpp"
#include "lookups/atomic_file.hpp"
#include "platform/folders.hpp"
#include "platform/local_time.hpp"
#include "text/cover_key.hpp"

namespace ondalume {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Two days of 20 songs take a few kilobytes; anything much larger is not ours.
constexpr std::size_t kHistoryMaxBytes = 1 << 20;

struct HeldSong {
  std::string key;
  uint64_t rank = 0;
  std::string artwork_url;
};

struct HeldDay {
  std::string day;
  std::vector<HeldSong> songs;
};

std::string text_member(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

HeldDay held_day(const json& stored) {
  HeldDay day{text_member(stored, "day"), {}};
  auto songs = stored.find("songs");
  if (songs == stored.end() || !songs->is_array()) return day;
  for (const json& song : *songs) {
    if (!song.is_object()) continue;
    auto rank = song.find("rank");
    std::string key = text_member(song, "key");
    if (key.empty() || rank == song.end() || !rank->is_number_unsigned()) continue;
    day.songs.push_back({std::move(key), rank->get<uint64_t>(), text_member(song, "artwork")});
  }
  return day;
}

// The days in the file, oldest first; anything unreadable gives none.
std::vector<HeldDay> read_days(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string text(kHistoryMaxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (static_cast<std::size_t>(in.gcount()) > kHistoryMaxBytes) return {};
  text.resize(static_cast<std::size_t>(in.gcount()));
  json doc = json::parse(text, nullptr, false);
  if (!doc.is_object()) return {};
  auto days = doc.find("days");
  if (days == doc.end() || !days->is_array()) return {};
  std::vector<HeldDay> held;
  for (const json& day : *days)
    if (day.is_object()) held.push_back(held_day(day));
  return held;
}

json day_json(const HeldDay& day) {
  json songs = json::array();
  for (const HeldSong& song : day.songs) {
    json stored = {{"key", song.key}, {"rank", song.rank}};
    if (!song.artwork_url.empty()) stored["artwork"] = song.artwork_url;
    songs.push_back(std::move(stored));
  }
  return {{"day", day.day}, {"songs", std::move(songs)}};
}

}  // namespace

fs::path chart_history_file() {
  return user_data_dir() / build_settings::kIdentifier / "top-songs-chart.json";
}

std::string local_day(std::chrono::system_clock::time_point when) {
  std::tm local = local_time(std::chrono::system_clock::to_time_t(when));
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

void apply_chart_history(std::vector<ChartSong>& songs, const std::string& today,
                         const fs::path& file) {
  // A data folder that is not absolute (HOME set to a relative path) would land wherever the
  // program was started: then nothing is held.
  if (!file.is_absolute()) return;
  // The latest day before today; a day "after" today (the clock was set back) is forgotten.
  std::optional<HeldDay> earlier;
  for (HeldDay& day : read_days(file))
    if (day.day < today && (!earlier || day.day > earlier->day)) earlier = std::move(day);

  HeldDay now{today, {}};
  for (ChartSong& song : songs) {
    std::string key = cover_key(song.item.artist, song.item.title);
    if (earlier)
      for (const HeldSong& held : earlier->songs)
        if (held.key == key) {
          song.item.previous_rank = held.rank;
          break;
        }
    now.songs.push_back({std::move(key), song.item.rank, song.artwork_url});
  }

  json days = json::array();
  if (earlier) days.push_back(day_json(*earlier));
  days.push_back(day_json(now));
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  write_file_atomically(
      file, json{{"days", std::move(days)}}.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::optional<std::string> held_chart_artwork(const std::string& cover_key, const fs::path& file) {
  std::vector<HeldDay> days = read_days(file);
  for (auto day = days.rbegin(); day != days.rend(); ++day)
    for (const HeldSong& song : day->songs)
      if (song.key == cover_key && !song.artwork_url.empty()) return song.artwork_url;
  return std::nullopt;
}

}  // namespace ondalume
