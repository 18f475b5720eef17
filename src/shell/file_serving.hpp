#pragma once
// Serving local files to the page, shared by both shells: how a file's address carries its
// path, HTTP range requests (so an audio element can seek in a recording) and content types.
// Whether a file may be served at all is the asset scope's decision (core/asset_scope.hpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace ondalume {

inline constexpr const char* kFileAddressInvalid = "endereco de arquivo invalido";

// A local file's address path, the same on every system and in every shell: the path's UTF-8
// text cut at '/', each piece percent-encoded, after one leading '/'. So
// "/home/ana/Downloads/Ondalume/R%C3%A1dio%201.mp3" on Linux, and on Windows, where the
// backslashes travel encoded, "/C%3A%5CUsers%5Cana%5CDownloads%5COndalume%5Ca.mp3".
std::string url_path_for(const std::filesystem::path& path);

// The inverse, strict, and the one check of every file address the shells receive: the
// address is taken as it arrived (not yet decoded, so an encoded '/' is told from a real one)
// and must name an absolute path of this system ("/..." on Linux, a drive path such as
// "C:\..." or a network share's "\\server\share\..." on Windows) without empty, "." or ".."
// parts; encoded '/' and NUL, broken escapes and, on Windows, ':' after the drive (a file's
// alternate stream) and the device namespaces ("\\?\", "\\.\") are refused rather than
// interpreted. The text is read as UTF-8, never in Windows' ANSI code page.
Result<std::filesystem::path> path_from_url_path(std::string_view url_path);

// By file extension, case-insensitive; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view path);

struct FileAnswer {
  int status = 200;          // 200 whole file, 206 one range, 416 range outside the file
  std::uint64_t offset = 0;  // first byte to send
  std::uint64_t length = 0;  // bytes to send
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Range, Accept-Ranges...
};

// How to answer a request for a file of `size` bytes with the given Range header (empty when
// absent). One byte range is honoured; a header that is not a single well-formed byte range is
// ignored and the whole file is sent, as HTTP allows.
FileAnswer plan_file_answer(std::uint64_t size, std::string_view range_header);

}  // namespace ondalume
