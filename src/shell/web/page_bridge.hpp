#pragma once
// The page's side of the web shell: the `window.__ONDALUME__` object, served as a script of the
// shell's own origin (the document's policy allows no inline script), and its insertion into
// the UI document ahead of the UI's own scripts.
#include <string>
#include <string_view>

#include "core/ordered_json.hpp"
#include "core/result.hpp"

namespace ondalume::web {

// Addresses under which the shell answers the page; everything else is the embedded UI.
inline constexpr std::string_view kBridgeScriptPath = "/__ondalume/bridge.js";
inline constexpr std::string_view kInvokePath = "/__ondalume/invoke";
inline constexpr std::string_view kEventsPath = "/__ondalume/events";
inline constexpr std::string_view kEmitPath = "/__ondalume/emit";
inline constexpr std::string_view kFilePrefix = "/__ondalume/file";
inline constexpr std::string_view kRestartPath = "/__ondalume/restart";

// `config` is the page's `config` member (page_config).
std::string page_bridge_script(const OrderedJson& config);

// The document with the bridge script loaded before its first script (or at the end of its
// head when it has none). Fails when the document has no head to put it in.
Result<std::string> with_bridge_script(std::string_view document);

}  // namespace ondalume::web
