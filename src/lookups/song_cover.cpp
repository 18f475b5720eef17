#include "lookups/song_cover.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "core/build_settings.hpp"
#include "core/utf8_path.hpp"
#include "http/transfer.hpp"
#include "http/url.hpp"
#include "lookups/atomic_file.hpp"
#include "lookups/chart_feed.hpp"
#include "lookups/chart_history.hpp"
#include "platform/folders.hpp"
#include "text/cover_key.hpp"
#include "text/song_text.hpp"

namespace ondalume {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;
namespace msg = cover_messages;

constexpr const char* kCacheExtensions[] = {"jpg", "png", "webp"};

std::string user_agent(const Endpoints& endpoints) {
  return "OndalumeDesktop/0.2.2 (" + endpoints.site + ")";
}

// The requests of one cover search: the search and the image downloads share one session
// (and its connections), one user agent and one time-out.
struct CoverRequests {
  HttpSession session;
  std::string user_agent;
  std::chrono::milliseconds timeout;

  HttpSession::Body get(const std::string& url, std::size_t body_limit) {
    return session.read_body(
        {.url = url, .user_agent = user_agent, .timeouts = {.overall = timeout}}, body_limit);
  }
};

// The search syntax quotes values; a backslash or a double quote inside must be escaped.
std::string escape_search_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string search_address(const Endpoints& endpoints, std::string_view title,
                           std::string_view artist) {
  std::string query = "recording:\"" + escape_search_value(title) + "\" AND artist:\"" +
                      escape_search_value(artist) + "\"";
  return endpoints.musicbrainz + "/ws/2/recording/?query=" + form_encode(query) +
         "&fmt=json&limit=10";
}

std::string text_member(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// 0 best .. 4 worst: a release named like the song, official first; then official singles,
// other official releases, and anything else.
int release_rank(const json& release, const std::string& wanted_title) {
  bool same_title = normalize_cover_text(text_member(release, "title")) == wanted_title;
  bool official = text_member(release, "status") == "Official";
  if (same_title) return official ? 0 : 1;
  if (!official) return 4;
  auto group = release.find("release-group");
  bool single = group != release.end() && group->is_object() &&
                text_member(*group, "primary-type") == "Single";
  return single ? 2 : 3;
}

bool is_matching_recording(const json& recording, const std::string& wanted_title) {
  if (!recording.is_object()) return false;
  auto score = recording.find("score");
  if (score == recording.end() || !score->is_number_unsigned() || score->get<uint64_t>() < 90)
    return false;
  return normalize_cover_text(text_member(recording, "title")) == wanted_title;
}

// Release ids in the order their covers are tried: by rank, ties in the order found; a
// release listed under several recordings counts once, where it first appeared.
std::vector<std::string> cover_candidates(const json& answer, const std::string& wanted_title) {
  struct Candidate {
    int rank;
    std::string id;
  };
  std::vector<Candidate> found;
  std::set<std::string> seen;
  auto recordings = answer.is_object() ? answer.find("recordings") : answer.end();
  if (!answer.is_object() || recordings == answer.end() || !recordings->is_array()) return {};
  for (const json& recording : *recordings) {
    if (!is_matching_recording(recording, wanted_title)) continue;
    auto releases = recording.find("releases");
    if (releases == recording.end() || !releases->is_array()) continue;
    for (const json& release : *releases) {
      if (!release.is_object()) continue;
      auto id = release.find("id");
      if (id == release.end() || !id->is_string() || !seen.insert(id->get<std::string>()).second)
        continue;
      found.push_back({release_rank(release, wanted_title), id->get<std::string>()});
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
  std::vector<std::string> ids;
  for (auto& candidate : found) ids.push_back(std::move(candidate.id));
  return ids;
}

// Only the exact, case-sensitive image types we keep; parameters after ";" do not matter.
std::optional<std::string> cover_extension(std::string_view content_type) {
  for (unsigned char c : content_type)
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
  content_type = content_type.substr(0, content_type.find(';'));
  while (!content_type.empty() && (content_type.front() == ' ' || content_type.front() == '\t'))
    content_type.remove_prefix(1);
  while (!content_type.empty() && (content_type.back() == ' ' || content_type.back() == '\t'))
    content_type.remove_suffix(1);
  if (content_type == "image/jpeg" || content_type == "image/jpg") return "jpg";
  if (content_type == "image/png") return "png";
  if (content_type == "image/webp") return "webp";
  return std::nullopt;
}

std::optional<fs::path> cached_cover(const fs::path& dir, const std::string& key) {
  for (const char* extension : kCacheExtensions) {
    fs::path file = dir / (key + "." + extension);
    std::error_code error;
    if (fs::is_regular_file(file, error) && fs::file_size(file, error) > 0 && !error) return file;
  }
  return std::nullopt;
}

// One cover image saved as `stem` plus the extension of its type; nullopt when the request
// fails, or the answer is not an accepted image, or the file cannot be written.
std::optional<fs::path> download_cover(CoverRequests& requests, const std::string& address,
                                       const fs::path& stem) {
  HttpSession::Body cover = requests.get(address, kCoverBodyLimit);
  const HttpOutcome& outcome = cover.outcome;
  if (!cover.ok() || outcome.head.status < 200 || outcome.head.status > 299) return std::nullopt;
  const std::string* type = outcome.head.find("content-type");
  auto extension = cover_extension(type ? *type : std::string());
  if (!extension || cover.body.empty()) return std::nullopt;
  fs::path file = stem;
  file += "." + *extension;
  if (!write_file_atomically(file, cover.body)) return std::nullopt;
  return file;
}

// The search, then the covers of its best releases; nullopt when none of them gives one.
Result<std::optional<fs::path>> musicbrainz_cover(CoverRequests& requests,
                                                  const Endpoints& endpoints,
                                                  const std::string& artist,
                                                  const std::string& title, const fs::path& stem) {
  HttpSession::Body search =
      requests.get(search_address(endpoints, title, artist), kSearchBodyLimit);
  const std::string& error = search.outcome.error;
  switch (search.outcome.failure) {
    case HttpFailure::None:
      break;
    case HttpFailure::Send:
      return fail(msg::kSearch + error);
    case HttpFailure::Status:
      return fail(msg::kSearchStatus + error);
    case HttpFailure::Body:
    case HttpFailure::TooLarge:
      return fail(msg::kSearchData + error);
  }
  auto ranked = rank_cover_candidates(search.body, title);
  if (!ranked) return fail(ranked.error());
  std::vector<std::string> candidates = std::move(ranked).value();
  if (candidates.size() > kMaxCoverDownloads) candidates.resize(kMaxCoverDownloads);
  for (const std::string& release : candidates)
    if (auto file = download_cover(
            requests, endpoints.coverart + "/release/" + path_segment(release) + "/front-500",
            stem))
      return std::optional(*file);
  return std::optional<fs::path>();
}

SongCoverResult granted(const fs::path& file, bool from_cache, AssetScope& assets) {
  assets.grant(file);
  return {utf8_of_path(file), from_cache};
}

}  // namespace

Result<std::vector<std::string>> rank_cover_candidates(std::string_view search_answer,
                                                       std::string_view title) {
  json answer;
  try {
    answer = json::parse(search_answer);
  } catch (const json::exception& e) {  // a syntax error, or a number too large to hold
    return fail(msg::kSearchData + std::string(e.what()));
  }
  return cover_candidates(answer, normalize_cover_text(title));
}

void to_json(OrderedJson& out, const SongCoverResult& result) {
  out = OrderedJson::object();
  out["filePath"] = result.file_path;
  out["fromCache"] = result.from_cache;
}

fs::path cover_cache_dir() {
  return user_data_dir() / build_settings::kIdentifier / "top-song-covers";
}

Result<std::optional<SongCoverResult>> find_song_cover(std::string_view artist_arg,
                                                       std::string_view title_arg,
                                                       const Endpoints& endpoints,
                                                       AssetScope& assets,
                                                       const CoverOptions& options) {
  const std::string artist = trim_unicode_space(artist_arg);
  const std::string title = trim_unicode_space(title_arg);
  if (artist.empty() || artist.size() > kArtistMaxBytes || title.empty() ||
      title.size() > kTitleMaxBytes)
    return std::optional<SongCoverResult>();

  const std::string key = cover_key(artist, title);
  const fs::path dir = cover_cache_dir();
  if (!dir.is_absolute())
    return fail(msg::kLocate +
                ("a pasta de dados do usuario nao e absoluta: " + utf8_of_path(dir)));
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) return fail(msg::kCreate + error.message());

  if (auto hit = cached_cover(dir, key)) return std::optional(granted(*hit, true, assets));

  auto session = HttpSession::create();
  if (!session) return fail(msg::kSearch + session.error());
  CoverRequests requests{std::move(session).value(), user_agent(endpoints),
                         options.request_timeout};
  auto found = musicbrainz_cover(requests, endpoints, artist, title, dir / key);
  if (found.ok() && found.value()) return std::optional(granted(*found.value(), false, assets));
  // The public chart's own picture of the song, when the chart held it: a cover all the same
  // (kept and granted like the others), so the page never loads it from the chart's host.
  if (auto artwork = held_chart_artwork(key, chart_history_file()))
    for (const std::string& address : chart_artwork_addresses(*artwork))
      if (auto file = download_cover(requests, address, dir / key))
        return std::optional(granted(*file, false, assets));
  if (!found.ok()) return fail(found.error());
  return std::optional<SongCoverResult>();
}

}  // namespace ondalume
