#pragma once
// The head of an HTTP response as our transfers hand it on: its status and its header lines,
// with names compared without regard to case, as HTTP has them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondalume {

struct ResponseHead {
  long status = 0;
  // In arrival order, values without surrounding spaces and tabs.
  std::vector<std::pair<std::string, std::string>> headers;
  // The first header of that name (compared without regard to case), or nullptr.
  const std::string* find(std::string_view name) const;
  // Keeps one received "Name: value" line (line end included or not); a line without a
  // colon is dropped.
  void add_line(std::string_view line);
};

}  // namespace ondalume
