#pragma once
// The desktop's transport for the page bridge object, injected as a user script before the
// page's own scripts run: script messages with a reply, and events handed in by the shell.
#include <string>

#include "core/ordered_json.hpp"

namespace ondalume::desktop {

// Name of the script message channel the object talks through.
inline constexpr const char* kBridgeChannel = "ondalume";
// Global function the shell calls to deliver an event to this window's listeners.
inline constexpr const char* kDeliverFunction = "__ONDALUME_DELIVER__";

// `label` is the window's label; `config` the service addresses the UI reads.
std::string bridge_script(const std::string& label, const OrderedJson& config);

// The JavaScript statement that hands one event to a window's listeners.
std::string deliver_event_script(const std::string& event, const OrderedJson& payload);

}  // namespace ondalume::desktop
