#pragma once
// `get_top_songs`: the day's most played songs from the product's ranking service, checked
// and cut to the first 20 entries; the UI stores the last ranking it received. When no
// ranking service is configured, the public chart is read instead (lookups/chart_feed.hpp),
// and the chart held on an earlier day gives the songs' earlier positions.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/endpoints.hpp"
#include "core/ordered_json.hpp"
#include "core/result.hpp"

namespace ondalume {

namespace ranking_messages {
inline constexpr const char* kRequest = "Nao foi possivel consultar o ranking: ";
inline constexpr const char* kStatus = "O ranking nao respondeu corretamente: ";
inline constexpr const char* kRead = "Nao foi possivel ler o ranking: ";
inline constexpr const char* kTooLarge = "O arquivo de ranking esta maior que o esperado.";
inline constexpr const char* kInvalid = "O ranking recebido possui formato invalido: ";
inline constexpr const char* kNoList = "O ranking nao possui a lista de musicas.";
inline constexpr const char* kNoUsable = "O ranking nao possui musicas utilizaveis.";
}  // namespace ranking_messages

struct TopSongItem {
  uint64_t rank = 0;
  std::string artist;
  std::string title;
  uint64_t plays = 0;
  std::optional<uint64_t> previous_rank;
};

struct TopSongsRanking {
  std::string label;
  std::string generated_at;
  uint64_t total_plays = 0;
  std::vector<TopSongItem> items;
};

void to_json(OrderedJson& out, const TopSongItem& item);
void to_json(OrderedJson& out, const TopSongsRanking& ranking);

inline constexpr std::size_t kRankingBodyLimit = 3'000'000;
inline constexpr std::size_t kRankingWindow = 20;

struct RankingOptions {
  std::chrono::milliseconds overall_timeout = std::chrono::seconds(20);  // shortened by tests
  // The time of the call; tests set it to read the chart on days of their choosing.
  std::optional<std::chrono::system_clock::time_point> now = std::nullopt;
};

// "<api>/rankings/json/ranking_dia.json?app=<ms since the epoch>": the time defeats caches.
std::string ranking_address(const std::string& api_base, std::chrono::system_clock::time_point now);

// Reads a ranking document already received; the checks and texts of `get_top_songs`.
Result<TopSongsRanking> parse_ranking(std::string_view body);

Result<TopSongsRanking> get_top_songs(const Endpoints& endpoints,
                                      const RankingOptions& options = {});

}  // namespace ondalume
