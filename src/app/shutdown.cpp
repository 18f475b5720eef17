#include "app/shutdown.hpp"

namespace ondalume {

void shutdown_backend(AppContext&) {}

}  // namespace ondalume
