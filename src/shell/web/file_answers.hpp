#pragma once
// The web shell's answers with content: the embedded UI's files and the local files the asset
// scope granted (one byte range honoured, so an audio element can seek in a recording).
#include <libsoup/soup.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_scope.hpp"
#include "core/result.hpp"
#include "shell/embedded/assets.hpp"

namespace ondalume::web {

inline constexpr const char* kNotFoundText = "pedido inválido";

// Headers every answer of ours carries.
void add_common_headers(SoupServerMessage* msg);

// The embedded UI, decompressed once, with the bridge's script in its document.
class UiFiles {
 public:
  // Fails when a file cannot be decompressed or the document is missing. `files` must outlive
  // this object.
  Status load(std::span<const EmbeddedFile> files);
  // `path` is served under the document's policy; unknown paths get the document's 404.
  void serve(SoupServerMessage* msg, std::string_view path) const;
  void set_policy(std::string policy) { policy_ = std::move(policy); }

 private:
  std::span<const EmbeddedFile> files_;
  std::vector<std::string> contents_;  // decompressed, parallel to files_
  std::string policy_;
};

// `local_path` comes decoded from the HTTP layer.
void serve_local_file(SoupServerMessage* msg, std::string_view local_path,
                      const AssetScope& assets);

}  // namespace ondalume::web
