#pragma once
// A recording's songs kept inside the MP3 itself, where any player or tool finds them: an
// ID3v2.4 tag at the start of the file with the station as album, the recording's date and
// name, one chapter (CHAP, named by a TIT2 sub-frame) per song and a table of contents
// (CTOC). The audio frames are copied as they are, never re-encoded.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "recording/song_markers.hpp"

namespace ondalume {

struct RecordingTags {
  std::string album;  // the station's name
  std::string date;   // an ID3v2.4 time stamp, "2024-05-01T14:05"
  std::string title;  // the file's name without ".mp3"
};

struct ChapterTag {
  RecordingTags tags;
  std::vector<SongMarker> markers;  // in time order
};

namespace chapter_messages {
inline constexpr char kReadFailed[] = "Nao foi possivel ler as marcacoes da gravacao";
inline constexpr char kWriteFailed[] = "Nao foi possivel gravar as marcacoes na gravacao";
inline constexpr char kTagTooLarge[] = "marcacoes demais para uma etiqueta ID3";
inline constexpr char kFileChanged[] = "o arquivo mudou durante a gravacao das marcacoes";
}  // namespace chapter_messages

// Where the audio of an MP3 begins: past every ID3v2 tag at its start; nothing when the
// start of the file cannot be read.
std::optional<std::uint64_t> audio_start(std::istream& mp3);

// The tags and the titled chapters of the ID3v2.3 or ID3v2.4 tag at the start of `mp3`;
// empty for a file without one. Chapters without a title are no songs and are left out.
Result<ChapterTag> read_chapter_tag(const std::filesystem::path& mp3);

// Puts `tag` at the start of `mp3` in place of the ID3v2 tag it has, keeping that tag's
// other frames (the encoder's name, say). A chapter ends where the next begins, the last one
// at the end of the audio; markers past the end of the audio are dropped. The new file is
// written whole beside the old one and renamed over it, so any failure leaves the recording
// exactly as it was.
Status write_chapter_tag(const std::filesystem::path& mp3, const ChapterTag& tag);

}  // namespace ondalume
