#pragma once
// The WebView2 windows' own addresses, which the host answers itself (web-resource
// interception) by the rules of the Linux windows' schemes: the embedded UI from one origin,
// with the content security policy, and the files the backend granted from a second origin,
// each by its exact path and with byte ranges. No other origin is intercepted, and a request
// there that breaks a rule looks like an absent file. Nothing here touches a window or a file.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/asset_scope.hpp"
#include "core/result.hpp"

namespace ondalume::windows_host {

// Subdomains of "localhost" never leave the computer, and https keeps the pages in a secure
// context (local storage, media keys) as on the web.
inline constexpr const char* kUiOrigin = "https://ondalume.localhost";
inline constexpr const char* kFilesOrigin = "https://files.ondalume.localhost";

// The address of a window's document ("index.html", "index.html?mini=1").
std::string ui_address(std::string_view document);
bool is_ui_address(std::string_view url);

struct LocalRequest {
  enum class Kind {
    UiFile,       // `ui_path` in the embedded files
    GrantedFile,  // `file`, which the backend granted
    Refused,      // ours, but no file to give: answered "not found"
    NotOurs,      // left to the web view
  };
  Kind kind = Kind::NotOurs;
  std::string ui_path;
  std::filesystem::path file;
};

// `url` as the web view reports it. The page's `fileUrl` encodes a Windows path
// ("C:\Music\a.mp3") with its backslashes; a path that is not absolute, or that climbs with
// "..", is refused before the scope is asked.
LocalRequest route_local_request(std::string_view url, const AssetScope& assets);

// The header block WebView2 takes with a response: "Name: value" lines joined by CRLF.
std::string header_block(const std::vector<std::pair<std::string, std::string>>& headers);

}  // namespace ondalume::windows_host
