/*
 * Turns a local path into a URL path and back, picks a content type by extension, and works out
 * the status, offset, length and headers for a request that may carry a range. No file is opened
 * here: the caller gives the size and sends the bytes. path_from_url_path decodes piece by piece,
 * then runs the joined text through is_plain_absolute_path, so the check sees what the system
 * would see. plan_file_answer has parse_range classify the header, then turns its bounds into an
 * offset and a length.
 */
#include "shell/file_serving.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "core/utf8_path.hpp"
#include "http/url.hpp"

namespace ondalume {

namespace {

// from_chars must consume the whole text, so "12x", "+5" and a value past 64 bits give nullopt
// rather than a partial number.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // the bytes of UTF-8 text can be as plain char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Both ends are inclusive, as in the header.
struct Range {
  std::uint64_t first, last;
};
enum class RangeKind { Whole, Partial, Unsatisfiable };

// Fills `range` only when it returns Partial. For a size of 1000, "bytes=200-299" gives 200 to
// 299, "bytes=900-" gives 900 to 999 and "bytes=-300" gives 700 to 999.
RangeKind parse_range(std::string_view header, std::uint64_t size, Range& range) {
  constexpr std::string_view unit = "bytes=";
  if (header.size() <= unit.size() || lower(header.substr(0, unit.size())) != unit)
    return RangeKind::Whole;
  std::string_view spec = header.substr(unit.size());
  auto dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos)
    return RangeKind::Whole;
  std::string_view first_text = spec.substr(0, dash), last_text = spec.substr(dash + 1);
  if (first_text.empty()) {  // "-N": the last N bytes
    auto suffix = parse_number(last_text);
    if (!suffix) return RangeKind::Whole;
    if (*suffix == 0 || size == 0) return RangeKind::Unsatisfiable;
    // Cutting the suffix to the file's size keeps the unsigned subtraction from wrapping: "-500"
    // on 100 bytes gives 0 to 99.
    range = {size - std::min(*suffix, size), size - 1};
    return RangeKind::Partial;
  }
  auto first = parse_number(first_text);
  if (!first) return RangeKind::Whole;
  // size - 1 would wrap for an empty file. The 0 used instead never reaches the caller, since any
  // first is then >= size and ends as Unsatisfiable.
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!last_text.empty()) {
    auto given = parse_number(last_text);
    if (!given || *given < *first) return RangeKind::Whole;
    last = std::min(*given, last);
  }
  if (*first >= size) return RangeKind::Unsatisfiable;
  range = {*first, last};
  return RangeKind::Partial;
}

// Windows reads the backslash as a separator too, and starts a full path with its drive.
#ifdef _WIN32
constexpr bool kWindowsPaths = true;
#else
constexpr bool kWindowsPaths = false;
#endif

// An absolute path of this system whose parts are all names: no empty, "." or ".." part (no
// way out of a granted folder, nor a second spelling of a granted file) and no NUL. On Windows
// a drive path ("C:\...") or a network share's ("\\server\share\..."), whose server may not be
// "?" or "." (the "\\?\" and "\\.\" namespaces reach devices, not files).
bool is_plain_absolute_path(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  std::string_view separators = "/";
  if (kWindowsPaths) {
    separators = "/\\";
    const bool drive = text.size() > 3 && std::isalpha(static_cast<unsigned char>(text[0])) &&
                       text[1] == ':' && separators.find(text[2]) != std::string_view::npos;
    const bool share = text.size() > 2 && separators.find(text[0]) != std::string_view::npos &&
                       separators.find(text[1]) != std::string_view::npos;
    if (!drive && !share) return false;
    // Drops "C:", or one of a share's two leading separators, so what remains starts with a single
    // separator and passes through the same loop as a Linux path.
    text.remove_prefix(drive ? 2 : 1);  // the server is then the first part
    if (text.find(':') != std::string_view::npos) return false;  // "a.mp3:stream"
    if (share && text.substr(1).starts_with("?")) return false;
  }
  if (text.empty() || separators.find(text.front()) == std::string_view::npos) return false;
  // The loop also runs when start equals the size, so a trailing separator counts as an empty
  // part: "/a/" has size 3, its second pass starts at 3, finds "" and is refused. "/" alone fails
  // the same way.
  for (std::size_t start = 1; start <= text.size();) {
    const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
    const std::string_view part = text.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// A Linux path brings its own leading '/'. A Windows path gets one added, which path_from_url_path
// drops again.
std::string url_path_for(const std::filesystem::path& path) {
  const std::string text = utf8_of_path(path);
  return (text.starts_with('/') ? "" : "/") + percent_encode(text, "/-_.~", false);
}

Result<std::filesystem::path> path_from_url_path(std::string_view url_path) {
  if (url_path.empty() || url_path.front() != '/') return fail(kFileAddressInvalid);
  std::string text;
  for (std::size_t start = 1; start <= url_path.size();) {
    const std::size_t end = std::min(url_path.find('/', start), url_path.size());
    auto piece = percent_decode(url_path.substr(start, end - start));
    // The cut at '/' came before decoding, so a '/' found in a decoded piece must have been an
    // encoded one.
    if (!piece || piece->find('/') != std::string::npos) return fail(kFileAddressInvalid);
    text += (start == 1 ? "" : "/") + *piece;
    start = end + 1;
  }
  // The loop leaves the first '/' out: "/home/ana" has become "home/ana" and needs it back, while
  // a Windows path must start with its drive or share.
  if (!kWindowsPaths) text.insert(0, "/");
  if (!is_plain_absolute_path(text)) return fail(kFileAddressInvalid);
  return path_from_utf8(text);
}

std::string_view content_type_for(std::string_view path) {
  static const std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".gif", "image/gif"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".mp3", "audio/mpeg"},
      {".wasm", "application/wasm"},
  };
  auto dot = path.rfind('.');
  // The dot must lie in the last part: in "/music.d/track" a '/' follows it, so there is no
  // extension.
  if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
    const std::string extension = lower(path.substr(dot));
    for (const auto& [known, type] : types)
      if (known == extension) return type;
  }
  return "application/octet-stream";
}

FileAnswer plan_file_answer(std::uint64_t size, std::string_view range_header) {
  FileAnswer answer;
  answer.headers.emplace_back("Accept-Ranges", "bytes");
  Range range{};
  switch (parse_range(range_header, size, range)) {
    case RangeKind::Whole:
      answer.length = size;
      break;
    case RangeKind::Partial:
      answer.status = 206;
      answer.offset = range.first;
      // Inclusive ends need the + 1: 200 to 299 is 100 bytes.
      answer.length = range.last - range.first + 1;
      answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                       std::to_string(range.last) + "/" +
                                                       std::to_string(size));
      break;
    case RangeKind::Unsatisfiable:
      // Length stays 0, and the header tells the client the real size.
      answer.status = 416;
      answer.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      break;
  }
  return answer;
}

}  // namespace ondalume
