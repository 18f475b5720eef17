#include "update/manifest.hpp"

#include <nlohmann/json.hpp>

#include "update/messages.hpp"

namespace ondalume::update {
namespace {

using nlohmann::json;

// Members of the wrong type count as absent.
std::optional<std::string> string_member(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

const json* platform_entry(const json& manifest, const PlatformKeys& keys) {
  auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) return nullptr;
  for (const char* key : {keys.key, keys.fallback}) {
    auto entry = platforms->find(key);
    if (entry != platforms->end() && entry->is_object()) return &*entry;
  }
  return nullptr;
}

}  // namespace

Result<std::optional<UpdateOffer>> read_manifest(std::string_view text, const Version& current,
                                                 const PlatformKeys& keys) {
  json manifest;
  try {
    manifest = json::parse(text);
  } catch (const json::exception& e) {  // a syntax error, or a number too large to hold
    return fail(std::string(messages::kManifestNotJson) + e.what());
  }
  if (!manifest.is_object()) return fail(messages::kManifestNotObject);

  auto version_text = string_member(manifest, "version");
  if (!version_text) return fail(messages::kManifestWithoutVersion);
  auto version = parse_version(*version_text);
  if (!version) return fail(messages::kManifestBadVersion + *version_text);
  if (compare_versions(*version, current) <= 0) return std::optional<UpdateOffer>();

  const json* entry = platform_entry(manifest, keys);
  if (!entry) return fail(std::string(messages::kManifestWithoutPlatform) + keys.key);
  auto url = string_member(*entry, "url");
  if (!url || url->empty()) return fail(messages::kManifestWithoutUrl);
  auto signature = string_member(*entry, "signature");
  if (!signature || signature->empty()) return fail(messages::kManifestWithoutSignature);

  return std::optional<UpdateOffer>(UpdateOffer{*version_text, string_member(manifest, "notes"),
                                                string_member(manifest, "pub_date"), *url,
                                                *signature});
}

}  // namespace ondalume::update
