#include "shell/windows/local_requests.hpp"

#include "core/utf8_path.hpp"
#include "http/url.hpp"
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

Result<std::filesystem::path> granted_path_from_url_path(std::string_view url_path) {
  // After the slash, the whole path percent-encoded (its backslashes too), which must decode
  // to a full Windows path without "." or "..".
  if (url_path.size() < 2 || url_path.front() != '/') return fail(kFileAddressInvalid);
  auto text = percent_decode(url_path.substr(1));
  if (!text || text->find('\0') != std::string::npos) return fail(kFileAddressInvalid);
  std::filesystem::path path = path_from_utf8(*text);
  if (!path.has_root_name() || !path.has_root_directory()) return fail(kFileAddressInvalid);
  for (const auto& part : path.relative_path())
    if (part == "." || part == ".." || part.empty()) return fail(kFileAddressInvalid);
  return path;
}

LocalRequest route_local_request(std::string_view url, const AssetScope& assets) {
  LocalRequest request;
  if (auto path = path_on(url, kUiOrigin)) {
    request.kind = LocalRequest::Kind::UiFile;
    request.ui_path = std::string(*path);
  } else if (auto file_path = path_on(url, kFilesOrigin)) {
    auto file = granted_path_from_url_path(*file_path);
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
    if (!block.empty()) block += "\r\n";
    block += name + ": " + value;
  }
  return block;
}

}  // namespace ondalume::windows_host
