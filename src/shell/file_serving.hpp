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

// "/home/ana/Downloads/Ondalume/R%C3%A1dio%201.mp3" for that path: every segment
// percent-encoded, separators kept.
std::string url_path_for(const std::filesystem::path& path);

// The inverse, strict: the address must be absolute; empty, "." and ".." segments, encoded
// separators, encoded NUL and broken escapes are refused rather than interpreted.
Result<std::filesystem::path> path_from_url_path(std::string_view url_path);

// For a path an HTTP layer has already decoded (decoding twice would turn a file named
// "a%20b" into "a b"): the same rules, minus the escapes.
Result<std::filesystem::path> checked_local_path(std::string_view decoded_path);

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
