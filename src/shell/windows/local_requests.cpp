/*
 * Sorts the addresses a page asks for by origin and says how each may be answered: an embedded UI
 * file, a granted file, a refusal, or not ours. The routing and the check for our own pages share
 * one origin test, so they agree on what belongs to the UI.
 */
#include "shell/windows/local_requests.hpp"

#include "shell/file_serving.hpp"

namespace ondalume::windows_host {

namespace {

// The path of `url` when it is on `origin` ("/" at least), without query or fragment.
std::optional<std::string_view> path_on(std::string_view url, std::string_view origin) {
  if (url.substr(0, origin.size()) != origin) return std::nullopt;
  std::string_view rest = url.substr(origin.size());
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.empty()) return "/";
  if (rest.front() != '/') return std::nullopt;  // "https://ondalume.localhost.example/"
  return rest;
}

}  // namespace

std::string ui_address(std::string_view document) {
  return std::string(kUiOrigin) + "/" + std::string(document);
}

bool is_ui_address(std::string_view url) {
  return path_on(url, kUiOrigin).has_value();
}

LocalRequest route_local_request(std::string_view url, const AssetScope& assets) {
  // Starts as NotOurs, which is what an address on neither origin returns with.
  LocalRequest request;
  if (auto path = path_on(url, kUiOrigin)) {
    request.kind = LocalRequest::Kind::UiFile;
    request.ui_path = std::string(*path);
  } else if (auto file_path = path_on(url, kFilesOrigin)) {
    auto file = path_from_url_path(*file_path);
    if (file && assets.allows(file.value())) {
      request.kind = LocalRequest::Kind::GrantedFile;
      request.file = file.value();
    } else {
      request.kind = LocalRequest::Kind::Refused;
    }
  }
  return request;
}

std::string header_block(const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string block;
  for (const auto& [name, value] : headers) {
    // The separator goes before each line but the first, so the block does not end in CRLF.
    if (!block.empty()) block += "\r\n";
    block += name + ": " + value;
  }
  return block;
}

}  // namespace ondalume::windows_host
