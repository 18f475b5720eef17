#include "shell/web/file_answers.hpp"

#include <filesystem>

#include "shell/file_serving.hpp"
#include "shell/web/page_bridge.hpp"
#include "shell/web/soup_messages.hpp"

namespace ondalume::web {

inline constexpr const char* kNoDocumentText = "interface embutida sem index.html";
inline constexpr const char* kFileNotGrantedText = "arquivo nao autorizado";
inline constexpr const char* kFileUnavailableText = "arquivo indisponivel: ";

void add_common_headers(SoupServerMessage* msg) {
  SoupMessageHeaders* out = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(out, "Cache-Control", "no-cache");
  soup_message_headers_replace(out, "X-Content-Type-Options", "nosniff");
}

Status UiFiles::load(std::span<const EmbeddedFile> files) {
  files_ = files;
  for (const auto& file : files) {
    auto content = decompress(file);
    if (!content) return fail(content.error());
    contents_.push_back(std::move(content).value());
  }
  const EmbeddedFile* document = find_ui_file(files, kDocumentPath);
  if (!document) return fail(kNoDocumentText);
  std::string& text = contents_[document - files.data()];
  auto injected = with_bridge_script(text);
  if (!injected) return fail(injected.error());
  text = std::move(injected).value();
  return done();
}

void UiFiles::serve(SoupServerMessage* msg, std::string_view path) const {
  const EmbeddedFile* file = find_ui_file(files_, path);
  if (!file) return respond_text(msg, 404, kNotFoundText);
  const std::string& content = contents_[file - files_.data()];
  add_common_headers(msg);
  soup_message_headers_replace(soup_server_message_get_response_headers(msg),
                               "Content-Security-Policy", policy_.c_str());
  soup_server_message_set_status(msg, 200, nullptr);
  soup_server_message_set_response(msg, std::string(content_type_for(file->path)).c_str(),
                                   SOUP_MEMORY_STATIC, content.data(), content.size());
}

void serve_local_file(SoupServerMessage* msg, std::string_view local_path,
                      const AssetScope& assets) {
  auto path = checked_local_path(local_path);
  if (!path) return respond_text(msg, 400, path.error());
  if (!assets.allows(path.value())) return respond_text(msg, 403, kFileNotGrantedText);
  std::error_code error_code;
  const auto canonical = std::filesystem::canonical(path.value(), error_code);
  GError* error = nullptr;
  GMappedFile* mapped = error_code ? nullptr : g_mapped_file_new(canonical.c_str(), FALSE, &error);
  if (!mapped) {
    std::string cause = error ? error->message : error_code.message();
    if (error) g_error_free(error);
    return respond_text(msg, 404, kFileUnavailableText + cause);
  }
  GBytes* whole = g_mapped_file_get_bytes(mapped);
  g_mapped_file_unref(mapped);
  const std::string_view range = request_header(msg, "Range");
  FileAnswer answer = plan_file_answer(g_bytes_get_size(whole), range);
  SoupMessageHeaders* out = soup_server_message_get_response_headers(msg);
  for (const auto& [name, value] : answer.headers)
    soup_message_headers_replace(out, name.c_str(), value.c_str());
  add_common_headers(msg);
  soup_message_headers_set_content_type(
      out, std::string(content_type_for(canonical.string())).c_str(), nullptr);
  soup_server_message_set_status(msg, answer.status, nullptr);
  if (answer.status != 416) {
    GBytes* part = g_bytes_new_from_bytes(whole, answer.offset, answer.length);
    soup_message_body_append_bytes(soup_server_message_get_response_body(msg), part);
    g_bytes_unref(part);
  }
  g_bytes_unref(whole);
}

}  // namespace ondalume::web
