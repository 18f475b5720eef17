#pragma once
// The page's side of the desktop bridge: the `window.__ONDALUME__` object, injected as a user
// script before the page's own scripts run.
#include <nlohmann/json.hpp>
#include <string>

namespace ondalume::desktop {

// Name of the script message channel the object talks through.
inline constexpr const char* kBridgeChannel = "ondalume";
// Global function the shell calls to deliver an event to this window's listeners.
inline constexpr const char* kDeliverFunction = "__ONDALUME_DELIVER__";
// The event that carries the download events of `updater.downloadAndInstall` to its window.
inline constexpr const char* kUpdateProgressEvent = "__ondalume_update_progress__";

// `label` is the window's label; `config` the service addresses the UI reads.
std::string bridge_script(const std::string& label, const nlohmann::json& config);

// `text` as a JavaScript string literal, for calls the shell makes in a page.
std::string script_literal(const std::string& text);

// The JavaScript statement that hands one event to a window's listeners.
std::string deliver_event_script(const std::string& event, const nlohmann::json& payload);

}  // namespace ondalume::desktop
