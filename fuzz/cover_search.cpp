// A cover search answer (MusicBrainz JSON) read and its releases ranked. Input: the song
// title on the first line, the answer after it.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "fuzz_check.hpp"
#include "lookups/song_cover.hpp"

using namespace ondalume;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [title, answer] =
      fuzz::first_line(std::string_view(reinterpret_cast<const char*>(data), size));
  auto ranked = rank_cover_candidates(answer, title);
  if (!ranked) return 0;
  const auto& ids = ranked.value();
  fuzz::require(std::set<std::string>(ids.begin(), ids.end()).size() == ids.size(),
                "each release is tried once");
  return 0;
}
