#include "shell/desktop/schemes.hpp"

#include <gio/gio.h>

#include <string>

#include "shell/file_serving.hpp"

namespace ondalume::desktop {

namespace {

struct UiSource {
  const AppConfig* config;
  std::string policy;
};

void serve_ui(WebKitURISchemeRequest* request, gpointer data) {
  auto* source = static_cast<UiSource*>(data);
  const EmbeddedFile* file =
      find_ui_file(source->config->ui_files, webkit_uri_scheme_request_get_path(request));
  if (!file) return finish_with_error(request, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "sem interface");
  auto bytes = decompress(*file);
  if (!bytes) return finish_with_error(request, G_IO_ERROR, G_IO_ERROR_FAILED, bytes.error());
  gint64 size = static_cast<gint64>(bytes.value().size());
  GInputStream* body = memory_stream(std::move(bytes).value());
  respond(request, body, size, 200, std::string(content_type_for(file->path)),
          {{"Content-Security-Policy", source->policy}, {"Cache-Control", "no-cache"}});
  g_object_unref(body);
}

// Only files the backend granted (by exact path) are served; anything else looks absent.
void serve_file(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<AppContext*>(data);
  auto path = path_from_url_path(webkit_uri_scheme_request_get_path(request));
  if (!path || !app->assets.allows(path.value()))
    return finish_with_error(request, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, kFileAddressInvalid);

  GFile* file = g_file_new_for_path(path.value().c_str());
  GError* error = nullptr;
  GFileInputStream* stream = g_file_read(file, nullptr, &error);
  GFileInfo* info = stream ? g_file_input_stream_query_info(stream, G_FILE_ATTRIBUTE_STANDARD_SIZE,
                                                            nullptr, &error)
                           : nullptr;
  g_object_unref(file);
  if (!info) {
    if (stream) g_object_unref(stream);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto size = static_cast<std::uint64_t>(g_file_info_get_size(info));
  g_object_unref(info);

  SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request);
  const char* range = asked ? soup_message_headers_get_one(asked, "Range") : nullptr;
  FileAnswer answer = plan_file_answer(size, range ? range : "");
  answer.headers.emplace_back("Access-Control-Allow-Origin", kUiOrigin);
  std::string type(content_type_for(path.value().string()));

  GInputStream* body = G_INPUT_STREAM(stream);
  bool seeked =
      answer.offset == 0 || g_seekable_seek(G_SEEKABLE(stream), static_cast<goffset>(answer.offset),
                                            G_SEEK_SET, nullptr, &error);
  if (seeked && answer.offset + answer.length < size) {
    // A range that stops before the end: hand over exactly those bytes.
    std::string part(answer.length, '\0');
    gsize got = 0;
    seeked = g_input_stream_read_all(body, part.data(), part.size(), &got, nullptr, &error);
    part.resize(got);
    g_object_unref(stream);
    body = memory_stream(std::move(part));
  } else if (answer.length == 0) {
    g_object_unref(stream);
    body = memory_stream({});
  }
  if (!seeked) {
    g_object_unref(body);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  respond(request, body, static_cast<gint64>(answer.length), answer.status, type, answer.headers);
  g_object_unref(body);
}

}  // namespace

void finish_with_error(WebKitURISchemeRequest* request, GQuark domain, int code,
                       const std::string& text) {
  GError* error = g_error_new_literal(domain, code, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void respond(WebKitURISchemeRequest* request, GInputStream* body, gint64 length, int status,
             const std::string& content_type,
             const std::vector<std::pair<std::string, std::string>>& headers) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* extra = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers)
    soup_message_headers_append(extra, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, extra);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

GInputStream* memory_stream(std::string bytes) {
  auto* copy = new std::string(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(
      copy->data(), copy->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, copy);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  return stream;
}

std::string ui_address(const std::string& document) {
  return std::string(kUiOrigin) + "/" + document;
}

bool is_ui_address(const char* uri) {
  std::string prefix = std::string(kUiOrigin) + "/";
  return uri && std::string(uri).rfind(prefix, 0) == 0;
}

void register_schemes(WebKitWebContext* context, const AppConfig& config, AppContext& app) {
  // Lives as long as the context, which lives as long as the program.
  // The granted files come from an origin of their own, which the page may load and fetch.
  const std::string files_origin = std::string(kAssetScheme) + "://localhost";
  auto* ui = new UiSource{&config, policy_header(config.policy, files_origin)};
  webkit_web_context_register_uri_scheme(context, kUiScheme, serve_ui, ui, nullptr);
  const std::string files_scheme(kAssetScheme);
  webkit_web_context_register_uri_scheme(context, files_scheme.c_str(), serve_file, &app, nullptr);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Lets the waveform view fetch a granted recording across the two local origins.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, files_scheme.c_str());
}

}  // namespace ondalume::desktop
