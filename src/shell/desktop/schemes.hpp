#pragma once
// The two local address schemes of the desktop windows: the embedded UI (with the content
// security policy) and the files the backend granted to the page (with range requests, so a
// recording can seek), with the ways of answering a request that the bridge's own scheme shares.
#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

#include "context/app_context.hpp"
#include "shell/embedded/config.hpp"

namespace ondalume::desktop {

inline constexpr const char* kUiScheme = "ondalume";
inline constexpr const char* kUiOrigin = "ondalume://localhost";

// The address of a window's document ("index.html", "index.html?mini=1").
std::string ui_address(const std::string& document);
bool is_ui_address(const char* uri);

// A stream over `bytes`, which it keeps.
GInputStream* memory_stream(std::string bytes);
// Answers `request` with `body` (`length` bytes) and these headers.
void respond(WebKitURISchemeRequest* request, GInputStream* body, gint64 length, int status,
             const std::string& content_type,
             const std::vector<std::pair<std::string, std::string>>& headers);
void finish_with_error(WebKitURISchemeRequest* request, GQuark domain, int code,
                       const std::string& text);

// `config` and `app` must outlive the context.
void register_schemes(WebKitWebContext* context, const AppConfig& config, AppContext& app);

}  // namespace ondalume::desktop
