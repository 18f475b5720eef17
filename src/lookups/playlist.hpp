#pragma once
// Station addresses that name a playlist (.pls, .m3u, .m3u8), as station directories often
// list, rather than the stream itself. Chromium's audio element and FFmpeg both play a stream
// address and an HLS playlist as they are, but neither reads a .pls, nor an M3U (plain or
// extended, .m3u or .m3u8) that lists stream addresses. So the backend reads the playlist and
// hands back the stream it names: the first http or https entry. An HLS playlist (one with
// #EXT-X- tags) is a stream format of its own and is handed back unchanged.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "http/transfer.hpp"

namespace ondalume {

namespace playlist_messages {
inline constexpr const char* kReadFailed = "Nao foi possivel ler a playlist da radio: ";
inline constexpr const char* kTooLarge = "A playlist da radio e grande demais.";
inline constexpr const char* kNoStream =
    "A playlist da radio nao indica nenhum stream http ou https.";
inline constexpr const char* kTooDeep = "A playlist da radio aponta para playlists demais.";
}  // namespace playlist_messages

// Playlists are a few lines; anything bigger is not one.
inline constexpr std::size_t kPlaylistLimit = std::size_t{64} * 1024;
// Playlists that point at playlists are followed this many times at most.
inline constexpr int kPlaylistDepth = 3;

// A playlist is asked for while the user waits for the station to play.
inline constexpr HttpTimeouts kPlaylistTimeouts{std::chrono::seconds(5), std::chrono::seconds(8)};

// True when the address's path ends in .pls, .m3u or .m3u8 (any case).
bool names_playlist(std::string_view url);

struct PlaylistEntries {
  bool hls = false;                  // an HTTP Live Streaming playlist: played as it is
  std::vector<std::string> streams;  // http/https entries in playlist order, made absolute
};

// Reads a PLS or M3U text; relative entries are taken against `base_url`.
PlaylistEntries parse_playlist(std::string_view text, const std::string& base_url);

// The address to play or record for `url`: the url itself unless its path names a playlist
// and the server answers with one (not with audio); then the stream the playlist names.
Result<std::string> resolve_stream(const std::string& url,
                                   const HttpTimeouts& timeouts = kPlaylistTimeouts);

}  // namespace ondalume
