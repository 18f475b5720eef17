#include "shell/web/soup_messages.hpp"

#include <cstring>

namespace ondalume::web {

inline constexpr const char* kTooLargeText = "pedido grande demais";
inline constexpr const char* kNoLengthText = "pedido sem Content-Length";

namespace {

// A request body is buffered whole before its handler runs, so it is bounded before it is
// read; pages send a few kilobytes at most.
constexpr goffset kLargestBody = 1024 * 1024;

}  // namespace

bool is_method(SoupServerMessage* msg, const char* method) {
  return std::strcmp(soup_server_message_get_method(msg), method) == 0;
}

void respond(SoupServerMessage* msg, int status, const char* type, const std::string& body) {
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, type, SOUP_MEMORY_COPY, body.data(), body.size());
}

void respond_text(SoupServerMessage* msg, int status, const std::string& text) {
  respond(msg, status, "text/plain; charset=utf-8", text);
}

std::string request_body(SoupServerMessage* msg) {
  GBytes* bytes = soup_message_body_flatten(soup_server_message_get_request_body(msg));
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string body(data ? data : "", size);
  g_bytes_unref(bytes);
  return body;
}

std::string_view request_header(SoupServerMessage* msg, const char* name) {
  const char* value =
      soup_message_headers_get_one(soup_server_message_get_request_headers(msg), name);
  return value ? value : "";
}

// libsoup 3.2 keeps a kept-alive connection open for good once the client closes it while idle
// (as browsers do), one descriptor and some memory each: so every answer closes its connection.
// A refused body is still read to the end by libsoup before it answers, so it is not kept.
void before_body(SoupServerMessage* msg) {
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Connection",
                               "close");
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(msg);
  const SoupEncoding encoding = soup_message_headers_get_encoding(headers);
  const bool chunked = encoding == SOUP_ENCODING_CHUNKED;
  if (!chunked && !(encoding == SOUP_ENCODING_CONTENT_LENGTH &&
                    soup_message_headers_get_content_length(headers) > kLargestBody))
    return;
  soup_message_body_set_accumulate(soup_server_message_get_request_body(msg), FALSE);
  respond_text(msg, chunked ? 411 : 413, chunked ? kNoLengthText : kTooLargeText);
}

HeldMessage::HeldMessage(SoupServerMessage* message)
    : msg_(SOUP_SERVER_MESSAGE(g_object_ref(message))) {
  finished_handler_ =
      g_signal_connect(msg_, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer self) {
                         static_cast<HeldMessage*>(self)->finished_ = true;
                       }),
                       this);
}

HeldMessage::~HeldMessage() {
  g_signal_handler_disconnect(msg_, finished_handler_);
  g_object_unref(msg_);
}

}  // namespace ondalume::web
