#pragma once
#include "context/app_context.hpp"

namespace ondalume {

// Finishes whatever the backend still has running (a recording in progress) before the
// program ends, so no file is left half-written.
void shutdown_backend(AppContext& app);

}  // namespace ondalume
