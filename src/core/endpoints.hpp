#pragma once
// The addresses of the services the program talks to. The compiled-in values are the
// product's own; `--endpoints FILE` replaces any of them (tests, mirrors).
#include <string>

#include "core/result.hpp"

namespace ondalume {

struct Endpoints {
  std::string api;           // ranking and station logos, e.g. "https://api.example"
  std::string site;          // product web site: station directory, links, user agents
  std::string musicbrainz;   // MusicBrainz web service base address
  std::string coverart;      // Cover Art Archive base address
  std::string update;        // full address of the update manifest
  std::string tiles;         // map tile template with {z}, {x}, {y} and optionally {s}
  std::string directory;     // full address of a directory in the product's own format;
                             // empty: the open Radio Browser directory
  std::string radiobrowser;  // base address of one Radio Browser server, used as it is;
                             // empty: a server taken from Radio Browser's server list
  std::string chart;         // public most-played chart, read when `api` is empty
};

Endpoints default_endpoints();

// Reads a JSON object whose string members override the matching fields of `base`.
Result<Endpoints> load_endpoints_file(const std::string& path, Endpoints base);

}  // namespace ondalume
