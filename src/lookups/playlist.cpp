/*
 * Follows a station address through playlists until it reaches a stream address. resolve_stream
 * loops: it fetches the text, parses it, and makes the first entry the next address, which may
 * name a playlist again. The current address is returned once it is not a web address named like a
 * playlist, the server answers with audio, or the text carries HLS tags. The parsing helpers hand
 * around views into the fetched text, so that text must outlive them; only the resolved addresses
 * are strings of their own.
 */
#include "lookups/playlist.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "http/transfer.hpp"
#include "http/url.hpp"
#include "http/user_agent.hpp"

namespace ondalume {

namespace {

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `text` is folded, so `prefix` must be given in lower case: a capital letter in it never
// matches.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != prefix[i]) return false;
  return true;
}

bool ends_with_nocase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         starts_with_nocase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool is_web_address(std::string_view url) {
  return starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://");
}

// Lines split at \n, \r\n or a lone \r, each without its ending.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Runs one step past the last character so that a final line without an ending is kept too.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the second half of a \r\n pair: "a\r\nb" gives "a" and "b", with no empty line
    // between.
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

// PLS: "FileN=address" lines under "[playlist]", taken in the order of N.
std::vector<std::string_view> pls_entries(const std::vector<std::string_view>& lines) {
  // The map sorts by number, so File10 comes after File2; when a number repeats, emplace keeps its
  // first address.
  std::map<long, std::string_view> numbered;
  for (std::string_view line : lines) {
    line = trim(line);
    if (!starts_with_nocase(line, "file")) continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos || eq == 4) continue;
    std::string_view digits = line.substr(4, eq - 4);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    // Nine digits reach 999999999 at most, which fits a 32-bit long, so std::stol cannot throw for
    // range.
    if (digits.size() > 9) continue;
    numbered.emplace(std::stol(std::string(digits)), trim(line.substr(eq + 1)));
  }
  std::vector<std::string_view> entries;
  for (const auto& [n, value] : numbered) entries.push_back(value);
  return entries;
}

// The response type says "playlist" whatever the address looks like.
bool playlist_type(const std::string* content_type) {
  if (!content_type) return false;
  std::string_view type = trim(*content_type);
  for (std::string_view known :
       {"audio/x-scpls", "audio/scpls", "audio/x-mpegurl", "audio/mpegurl", "application/x-mpegurl",
        "application/vnd.apple.mpegurl", "application/pls+xml"})
    if (starts_with_nocase(type, known)) return true;
  return false;
}

// Reads the body of `url` when it is a playlist. nullopt: the address, though named like a
// playlist, answers with audio and is the stream itself.
Result<std::optional<std::string>> fetch_playlist(const std::string& url,
                                                  const HttpTimeouts& timeouts) {
  auto session = HttpSession::create();
  if (!session) return fail(playlist_messages::kReadFailed + session.error());
  HttpSession::BodyHooks hooks;
  // Playlist types are tested before the audio prefix because several share it: "audio/x-mpegurl"
  // continues, "audio/mpeg" stops, and a missing or non-audio type is read as a possible playlist.
  hooks.on_head = [](const ResponseHead& head) {
    // An address named like a playlist that answers with audio is the stream after all.
    const std::string* type = head.find("content-type");
    bool audio = type && starts_with_nocase(trim(*type), "audio/");
    return playlist_type(type) || !audio ? Flow::Continue : Flow::Stop;
  };
  HttpSession::Body read =
      session.value().read_body({.url = url,
                                 .user_agent = product_user_agent("playlist reader"),
                                 .timeouts = timeouts,
                                 .accept_icy_status = true},
                                kPlaylistLimit, hooks);
  if (read.outcome.failure == HttpFailure::TooLarge) return fail(playlist_messages::kTooLarge);
  if (!read.ok()) return fail(playlist_messages::kReadFailed + read.outcome.error);
  if (read.outcome.stopped) return std::optional<std::string>();
  return std::optional<std::string>(std::move(read.body));
}

}  // namespace

bool names_playlist(std::string_view url) {
  // A query or fragment does not count: "/a.m3u?x=1" names a playlist, "/play?f=a.pls" does not.
  std::string_view path = url.substr(0, url.find_first_of("?#"));
  return ends_with_nocase(path, ".pls") || ends_with_nocase(path, ".m3u") ||
         ends_with_nocase(path, ".m3u8");
}

PlaylistEntries parse_playlist(std::string_view text, const std::string& base_url) {
  // trim does not remove a byte order mark, and one left in place would hide a "[playlist]"
  // header.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  auto lines = lines_of(text);
  PlaylistEntries result;
  std::vector<std::string_view> entries;
  // The first non-blank line decides the format, whatever suffix the address had.
  auto first = std::find_if(lines.begin(), lines.end(), [](auto l) { return !trim(l).empty(); });
  if (first != lines.end() && starts_with_nocase(trim(*first), "[playlist]")) {
    entries = pls_entries(lines);
  } else {
    for (std::string_view line : lines) {
      line = trim(line);
      if (starts_with_nocase(line, "#ext-x-")) result.hls = true;
      if (!line.empty() && line.front() != '#') entries.push_back(line);
    }
  }
  if (result.hls) return result;
  for (std::string_view entry : entries) {
    // Resolved before the test, since a relative entry such as "live.mp3" has no scheme until it
    // is joined to the base.
    std::string url = resolve_url(base_url, entry);
    if (is_web_address(url)) result.streams.push_back(std::move(url));
  }
  return result;
}

Result<std::string> resolve_stream(const std::string& url, const HttpTimeouts& timeouts) {
  std::string current = url;
  // Only web addresses named like playlists are read here: any other address goes back as it
  // came, without a request, for the player or the recorder to take or refuse.
  for (int depth = 0; is_web_address(current) && names_playlist(current); ++depth) {
    // With a limit of 3, playlists are fetched at depths 0, 1 and 2, and a fourth fails without a
    // request. This also ends a playlist that names itself.
    if (depth == kPlaylistDepth) return fail(playlist_messages::kTooDeep);
    auto body = fetch_playlist(current, timeouts);
    if (!body) return fail(body.error());
    if (!body.value()) return current;
    PlaylistEntries entries = parse_playlist(*body.value(), current);
    // Must come before the empty check: an HLS result holds no streams and would otherwise be
    // reported as kNoStream.
    if (entries.hls) return current;
    if (entries.streams.empty()) return fail(playlist_messages::kNoStream);
    current = entries.streams.front();
  }
  return current;
}

}  // namespace ondalume
