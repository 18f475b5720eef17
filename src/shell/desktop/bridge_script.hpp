#pragma once
// The desktop's transport for the page bridge object, injected as a user script before the
// page's own scripts run: requests to the shell's IPC scheme, for calls and for events alike.
#include <string>

#include "core/ordered_json.hpp"

namespace ondalume::desktop {

// `label` is the window's label; `config` the service addresses the UI reads.
std::string bridge_script(const std::string& label, const OrderedJson& config);

}  // namespace ondalume::desktop
