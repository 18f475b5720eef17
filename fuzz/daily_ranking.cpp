// The daily ranking document as the ranking service sends it.
#include "lookups/daily_ranking.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"

using namespace ondalume;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto ranking = parse_ranking(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!ranking) return 0;
  const auto& items = ranking.value().items;
  fuzz::require(!items.empty() && items.size() <= kRankingWindow, "1 to 20 songs");
  for (const auto& item : items)
    fuzz::require(!item.title.empty() || !item.artist.empty(), "no song without a name");
  fuzz::require_utf8(OrderedJson(ranking.value()));
  return 0;
}
