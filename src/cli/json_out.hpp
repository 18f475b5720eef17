#pragma once
// The command line writes its JSON as the bridge does.
#include "bridge/call_json.hpp"
