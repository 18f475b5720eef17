#pragma once
// Shows a folder in the desktop's file manager.
#include <filesystem>

#include "core/result.hpp"

namespace ondalume {

// Starts the file manager on `folder` (on Linux `xdg-open <folder>`) without waiting for
// it; a start failure carries the operating system's text. It gets no standard input and
// its standard output is discarded.
Status open_folder(const std::filesystem::path& folder);

}  // namespace ondalume
