#pragma once
// `find_song_cover`: a front cover for a song, kept in the per-user cover cache. The cache is
// looked at first; on a miss, MusicBrainz is searched for releases of the recording and the
// Cover Art Archive is asked for their 500-pixel front covers, most suitable release first.
// When that gives none, the picture the public chart named for the song (when the chart was
// read and held it) is downloaded into the cache instead.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_scope.hpp"
#include "core/endpoints.hpp"
#include "core/ordered_json.hpp"
#include "core/result.hpp"

namespace ondalume {

namespace cover_messages {
inline constexpr const char* kLocate = "Nao foi possivel localizar o cache de capas: ";
inline constexpr const char* kCreate = "Nao foi possivel criar o cache de capas: ";
inline constexpr const char* kSearch = "Nao foi possivel pesquisar a capa: ";
inline constexpr const char* kSearchStatus = "A pesquisa de capas nao respondeu corretamente: ";
inline constexpr const char* kSearchData = "A pesquisa de capas retornou dados invalidos: ";
}  // namespace cover_messages

struct SongCoverResult {
  std::string file_path;
  bool from_cache = false;
};

void to_json(OrderedJson& out, const SongCoverResult& result);

inline constexpr std::size_t kArtistMaxBytes = 180;
inline constexpr std::size_t kTitleMaxBytes = 240;
inline constexpr std::size_t kCoverBodyLimit = 3'000'000;
inline constexpr std::size_t kSearchBodyLimit = 3'000'000;
inline constexpr std::size_t kMaxCoverDownloads = 8;

struct CoverOptions {
  std::chrono::milliseconds request_timeout = std::chrono::seconds(16);  // shortened by tests
};

// <user data>/br.com.ondalume.desktop/top-song-covers
std::filesystem::path cover_cache_dir();

// The search answer read and ranked: the release ids whose covers are tried, best first
// (a release named like the song, official first; then official singles, other official
// releases, anything else), for recordings scored 90 or more whose title matches `title`.
// Fails with the search-data text when the answer is not JSON.
Result<std::vector<std::string>> rank_cover_candidates(std::string_view search_answer,
                                                       std::string_view title);

// A cached or freshly downloaded cover, granted in `assets`; nullopt when none can be had.
// A failed search is reported only when the chart's picture cannot stand in either.
Result<std::optional<SongCoverResult>> find_song_cover(std::string_view artist,
                                                       std::string_view title,
                                                       const Endpoints& endpoints,
                                                       AssetScope& assets,
                                                       const CoverOptions& options = {});

}  // namespace ondalume
