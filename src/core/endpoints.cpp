#include "core/endpoints.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/build_settings.hpp"
#include "core/utf8_path.hpp"

namespace ondalume {

Endpoints default_endpoints() {
  return Endpoints{
      .api = build_settings::kApiAddress,
      .site = build_settings::kSiteAddress,
      .musicbrainz = build_settings::kMusicBrainzAddress,
      .coverart = build_settings::kCoverArtAddress,
      .update = build_settings::kUpdateManifestAddress,
      .tiles = build_settings::kTileTemplate,
      .directory = build_settings::kDirectoryAddress,
      .radiobrowser = build_settings::kRadioBrowserAddress,
      .chart = build_settings::kChartAddress,
  };
}

Result<Endpoints> load_endpoints_file(const std::string& path, Endpoints base) {
  std::ifstream in(path_from_utf8(path), std::ios::binary);
  if (!in) return fail("Nao foi possivel ler o arquivo de enderecos " + path);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (!doc.is_object()) return fail("Arquivo de enderecos invalido: " + path);
  auto take = [&](const char* key, std::string& field) {
    auto it = doc.find(key);
    if (it != doc.end() && it->is_string()) field = it->get<std::string>();
  };
  take("api", base.api);
  take("site", base.site);
  take("musicbrainz", base.musicbrainz);
  take("coverart", base.coverart);
  take("update", base.update);
  take("tiles", base.tiles);
  take("directory", base.directory);
  take("radiobrowser", base.radiobrowser);
  take("chart", base.chart);
  return base;
}

}  // namespace ondalume
