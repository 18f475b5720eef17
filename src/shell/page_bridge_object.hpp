#pragma once
// The page's `window.__ONDALUME__`, written once for both shells. What differs between them is
// only how a message reaches the shell and how events come back: each shell gives a transport,
// a JavaScript function that takes the page's `deliver(event, payload)` and returns
//   { label, fileBase, send(kind, body), subscribe(), restart(), publish(bridge), extra }
// where `send` resolves with the answer's `ok` or rejects with its `err` text, `subscribe`
// resolves once events for this page are delivered, and `extra` holds the shell's own members.
#include <string>
#include <string_view>

#include "core/ordered_json.hpp"

namespace ondalume {

// The backend's event that carries the download events of `updater.downloadAndInstall`.
inline constexpr const char* kUpdateProgressEvent = "update-progress";

// `config` is the page's `config` member (page_config).
std::string page_bridge_object(std::string_view transport, const OrderedJson& config);

// JSON that is also safe to splice into JavaScript source: ASCII only, so no line separators
// or stray code points can change how the statement parses.
std::string script_literal(const OrderedJson& value);

// Puts `value` in place of the first `marker` in a script's text.
void replace_marker(std::string& text, std::string_view marker, std::string_view value);

}  // namespace ondalume
