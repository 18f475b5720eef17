#include "recording/id3_chapters.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/files.hpp"
#include "recording/file_names.hpp"
#include "recording/mp3_audio.hpp"
#include "text/charset.hpp"

namespace ondalume {

namespace fs = std::filesystem;
namespace text = chapter_messages;

namespace {

struct Id3Frame {
  std::string id;
  std::string body;
};

struct ExistingTag {
  std::vector<Id3Frame> frames;   // of the first tag, when it is v2.3 or v2.4
  int version = 4;                // the version the frames' sub-frames are written in
  std::uint64_t audio_start = 0;  // past every tag at the start of the file
};

constexpr std::uint32_t kMaxSyncsafe = (1u << 28) - 1;
constexpr std::size_t kMaxChildren = 255;  // a table of contents counts its entries in a byte

std::uint32_t syncsafe_value(const unsigned char* b) {
  return (b[0] & 0x7Fu) << 21 | (b[1] & 0x7Fu) << 14 | (b[2] & 0x7Fu) << 7 | (b[3] & 0x7Fu);
}

std::uint32_t be32_value(const unsigned char* b) {
  return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

std::string syncsafe_bytes(std::uint32_t v) {
  return {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
}

std::string be32_bytes(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

const unsigned char* bytes_of(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Unsynchronisation put a zero byte after every 0xFF; taking them out gives the frames back.
std::string resynchronised(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    out += data[i];
    if (static_cast<unsigned char>(data[i]) == 0xFF && i + 1 < data.size() && data[i + 1] == '\0')
      ++i;
  }
  return out;
}

// Frames one after another up to the padding. Frames compressed or encrypted cannot be read
// here and are left out.
std::vector<Id3Frame> frame_list(std::string_view data, int version) {
  std::vector<Id3Frame> frames;
  std::size_t at = 0;
  while (at + 10 <= data.size() && data[at] != '\0') {
    const unsigned char* head = bytes_of(data.substr(at));
    std::string id(data.substr(at, 4));
    std::uint32_t size = version == 4 ? syncsafe_value(head + 4) : be32_value(head + 4);
    if (size > data.size() - at - 10) break;
    std::string_view body = data.substr(at + 10, size);
    unsigned format = head[9];
    at += 10 + size;
    if (version == 3) {
      if (format == 0) frames.push_back({std::move(id), std::string(body)});
      continue;
    }
    if (format & ~0x03u) continue;
    std::string plain = format & 0x02 ? resynchronised(body) : std::string(body);
    if (format & 0x01) plain.erase(0, std::min<std::size_t>(4, plain.size()));  // data length
    frames.push_back({std::move(id), std::move(plain)});
  }
  return frames;
}

std::string latin1_text(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A text frame's first value, in UTF-8.
std::string frame_text(std::string_view body) {
  if (body.empty()) return {};
  char encoding = body[0];
  body.remove_prefix(1);
  if (encoding == 1 || encoding == 2) {
    std::size_t end = 0;
    while (end + 1 < body.size() && (body[end] != '\0' || body[end + 1] != '\0')) end += 2;
    std::string_view units = body.substr(0, end);
    if (encoding == 2) return decode_utf16(units, ByteOrder::BigEndian);
    bool big = units.size() >= 2 && units.substr(0, 2) == "\xFE\xFF";
    if (units.size() >= 2 && (big || units.substr(0, 2) == "\xFF\xFE")) units.remove_prefix(2);
    return decode_utf16(units, big ? ByteOrder::BigEndian : ByteOrder::LittleEndian);
  }
  std::string_view value = body.substr(0, body.find('\0'));
  return encoding == 3 ? valid_utf8(value) : latin1_text(value);
}

std::string text_of(const std::vector<Id3Frame>& frames, std::string_view id) {
  for (const auto& frame : frames)
    if (frame.id == id) return frame_text(frame.body);
  return {};
}

Result<ExistingTag> existing_tag(std::istream& in) {
  ExistingTag tag;
  bool first = true;
  while (true) {
    unsigned char head[10];
    in.clear();
    in.seekg(static_cast<std::streamoff>(tag.audio_start));
    if (!in.read(reinterpret_cast<char*>(head), 10) || std::memcmp(head, "ID3", 3) != 0 ||
        head[3] == 0xFF || head[4] == 0xFF)
      break;
    std::uint32_t size = syncsafe_value(head + 6);
    int version = head[3];
    if (first && (version == 3 || version == 4)) {
      std::string body(size, '\0');
      if (!in.read(body.data(), size))
        return fail(with_cause(text::kReadFailed, "etiqueta ID3 incompleta"));
      if (version == 3 && (head[5] & 0x80)) body = resynchronised(body);
      std::size_t skip = 0;
      if (head[5] & 0x40 && body.size() >= 4)
        skip = version == 3 ? 4 + be32_value(bytes_of(body)) : syncsafe_value(bytes_of(body));
      if (skip <= body.size())
        tag.frames = frame_list(std::string_view(body).substr(skip), version);
      tag.version = version;
    }
    first = false;
    tag.audio_start += 10 + std::uint64_t(size) + (head[5] & 0x10 ? 10 : 0);
  }
  in.clear();
  return tag;
}

// ---- writing --------------------------------------------------------------------------

std::string frame_bytes(std::string_view id, std::string_view body) {
  std::string out(id);
  out += syncsafe_bytes(static_cast<std::uint32_t>(body.size()));
  out += std::string(2, '\0');
  out += body;
  return out;
}

std::string text_frame(std::string_view id, std::string_view value) {
  return frame_bytes(id, "\x03" + std::string(value));  // UTF-8
}

std::string chapter_id(std::size_t i) {
  return "chp" + std::to_string(i);
}

std::string chapter_frame(std::size_t i, std::uint32_t start_ms, std::uint32_t end_ms,
                          const std::string& title) {
  std::string body = chapter_id(i) + '\0' + be32_bytes(start_ms) + be32_bytes(end_ms);
  body += std::string(8, '\xFF');  // no byte offsets: players go by the times
  body += text_frame("TIT2", title);
  return frame_bytes("CHAP", body);
}

std::string toc_frame(const std::string& id, bool top, const std::vector<std::string>& children) {
  std::string body = id + '\0';
  body += static_cast<char>(top ? 0x03 : 0x01);  // ordered; the root also top-level
  body += static_cast<char>(children.size());
  for (const auto& child : children) body += child + '\0';
  return frame_bytes("CTOC", body);
}

// One table for up to 255 chapters; past that, a root table of tables of 255 each.
std::string tables_of_contents(std::size_t chapters) {
  if (chapters == 0) return {};
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < chapters; ++i) ids.push_back(chapter_id(i));
  if (chapters <= kMaxChildren) return toc_frame("toc", true, ids);
  std::string out;
  std::vector<std::string> parts;
  for (std::size_t from = 0; from < chapters; from += kMaxChildren) {
    parts.push_back("toc" + std::to_string(parts.size()));
    auto to = std::min(chapters, from + kMaxChildren);
    out += toc_frame(parts.back(), false, {ids.begin() + long(from), ids.begin() + long(to)});
  }
  return toc_frame("toc", true, parts) + out;
}

bool written_by_us(std::string_view id) {
  return id == "TALB" || id == "TDRC" || id == "TIT2" || id == "CHAP" || id == "CTOC";
}

std::string tag_body(const ExistingTag& existing, const ChapterTag& tag, double audio_seconds) {
  std::string body;
  // Frames of a v2.3 tag keep their bodies; only sub-frames would differ, and the
  // chapter frames that hold them are the ones replaced.
  for (const auto& frame : existing.frames)
    if (!written_by_us(frame.id)) body += frame_bytes(frame.id, frame.body);
  if (!tag.tags.album.empty()) body += text_frame("TALB", tag.tags.album);
  if (!tag.tags.date.empty()) body += text_frame("TDRC", tag.tags.date);
  if (!tag.tags.title.empty()) body += text_frame("TIT2", tag.tags.title);

  auto end_ms = static_cast<std::uint32_t>(std::llround(audio_seconds * 1000));
  std::vector<std::uint32_t> starts;
  for (const auto& marker : tag.markers) {
    auto start =
        static_cast<std::uint32_t>(std::llround(std::max(0.0, marker.start_seconds) * 1000));
    if (start >= end_ms) break;
    starts.push_back(start);
  }
  body += tables_of_contents(starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i)
    body += chapter_frame(i, starts[i], i + 1 < starts.size() ? starts[i + 1] : end_ms,
                          tag.markers[i].raw);
  return body;
}

std::string os_error() {
  return std::strerror(errno);
}

}  // namespace

std::optional<std::uint64_t> audio_start(std::istream& mp3) {
  if (!mp3) return std::nullopt;
  auto tag = existing_tag(mp3);
  if (!tag) return std::nullopt;
  return tag.value().audio_start;
}

Result<ChapterTag> read_chapter_tag(const fs::path& mp3) {
  std::ifstream in(mp3, std::ios::binary);
  if (!in) return fail(with_cause(text::kReadFailed, os_error()));
  auto existing = existing_tag(in);
  if (!existing) return fail(existing.error());
  const auto& frames = existing.value().frames;
  ChapterTag tag;
  tag.tags.album = text_of(frames, "TALB");
  tag.tags.date = text_of(frames, "TDRC");
  if (tag.tags.date.empty()) tag.tags.date = text_of(frames, "TYER");
  tag.tags.title = text_of(frames, "TIT2");
  for (const auto& frame : frames) {
    if (frame.id != "CHAP") continue;
    std::string_view body = frame.body;
    auto id_end = body.find('\0');
    if (id_end == std::string_view::npos || body.size() < id_end + 17) continue;
    std::uint32_t start_ms = be32_value(bytes_of(body.substr(id_end + 1)));
    auto sub_frames = frame_list(body.substr(id_end + 17), existing.value().version);
    SongMarker marker = song_marker(start_ms / 1000.0, text_of(sub_frames, "TIT2"));
    if (!marker.raw.empty()) tag.markers.push_back(std::move(marker));
  }
  std::stable_sort(
      tag.markers.begin(), tag.markers.end(),
      [](const SongMarker& a, const SongMarker& b) { return a.start_seconds < b.start_seconds; });
  return tag;
}

Status write_chapter_tag(const fs::path& mp3, const ChapterTag& tag) {
  std::ifstream in(mp3, std::ios::binary);
  if (!in) return fail(with_cause(text::kWriteFailed, os_error()));
  auto existing = existing_tag(in);
  if (!existing) return fail(existing.error());
  double seconds = mp3_audio_seconds(in, existing.value().audio_start);
  in.close();
  std::string body = tag_body(existing.value(), tag, seconds);
  if (body.size() > kMaxSyncsafe) return fail(with_cause(text::kWriteFailed, text::kTagTooLarge));
  std::string head =
      std::string("ID3\x04\x00\x00", 6) + syncsafe_bytes(static_cast<std::uint32_t>(body.size()));
  if (auto replaced =
          replace_file_head(mp3, head + body, existing.value().audio_start, text::kFileChanged);
      !replaced)
    return fail(with_cause(text::kWriteFailed, replaced.error()));
  return done();
}

}  // namespace ondalume
