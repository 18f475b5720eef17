#pragma once
// The web shell's answers with content: the embedded UI's files and the local files the asset
// scope granted (one byte range honoured, so an audio element can seek in a recording).
#include <httplib.h>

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
void add_common_headers(httplib::Response& res);

// The embedded UI, decompressed once, with the bridge's script in its document.
class UiFiles {
 public:
  // Fails when a file cannot be decompressed or the document is missing. `files` must outlive
  // this object.
  Status load(std::span<const EmbeddedFile> files);
  // `path` is served under the document's policy; unknown paths get the document's 404.
  void serve(httplib::Response& res, std::string_view path) const;
  void set_policy(std::string policy) { policy_ = std::move(policy); }

 private:
  std::span<const EmbeddedFile> files_;
  std::vector<std::string> contents_;  // decompressed, parallel to files_
  std::string policy_;
};

// `url_path` is the file's address path, still encoded (shell/file_serving.hpp); `range` is the
// Range header ("" when absent). The file is read as it is sent, never whole.
void serve_local_file(httplib::Response& res, std::string_view url_path, std::string_view range,
                      const AssetScope& assets);

}  // namespace ondalume::web
