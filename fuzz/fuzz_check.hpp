#pragma once
// A property every input must keep; a broken one stops the run like a crash, with the text.
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/ordered_json.hpp"

namespace fuzz {

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// Strict serialisation, as the bridge would do it if it did not replace bad bytes: throws
// (and so crashes) on text that is not UTF-8.
inline void require_utf8(const ondalume::OrderedJson& value) {
  (void)value.dump();
}

// The first line of the input and the rest after it.
inline std::pair<std::string_view, std::string_view> first_line(std::string_view input) {
  auto end = input.find('\n');
  if (end == std::string_view::npos) return {input, {}};
  return {input.substr(0, end), input.substr(end + 1)};
}

}  // namespace fuzz
