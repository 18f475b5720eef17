#pragma once
// The WebView2 windows' transport for the page bridge object, added as a script that runs
// before the page's own: messages through `chrome.webview.postMessage`, answered by the host's
// posted messages, for calls and events alike.
#include <string>

#include "core/ordered_json.hpp"

namespace ondalume::windows_host {

// `label` is the window's label; `config` the service addresses the UI reads.
std::string bridge_script(const std::string& label, const OrderedJson& config);

}  // namespace ondalume::windows_host
