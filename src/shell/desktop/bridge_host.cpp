#include "shell/desktop/bridge_host.hpp"

#include "bridge/call_protocol.hpp"
#include "shell/desktop/bridge_script.hpp"
#include "shell/desktop/main_thread.hpp"
#include "shell/desktop/schemes.hpp"
#include "shell/desktop/test_hooks.hpp"
#include "shell/page_bridge_object.hpp"

namespace ondalume::desktop {

namespace {

constexpr const char* kForeignCaller = "chamada da ponte recusada";
constexpr const char* kPickFolderAccept = "Selecionar";
constexpr const char* kPickFolderCancel = "Cancelar";
PageAnswer ok(OrderedJson value) {
  return PageAnswer{Reply::success(std::move(value)), false};
}

void add_script(WebKitUserContentManager* content, const std::string& source,
                WebKitUserScriptInjectionTime when) {
  WebKitUserScript* script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// Only our own document may call: a POST from the UI origin, in a view whose page is ours.
// Scripts cannot set Origin, so a call from elsewhere (or a sandboxed frame's "null") shows.
bool from_our_page(WebKitURISchemeRequest* request, WebKitWebView* view) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  return origin && std::string_view(origin) == kUiOrigin && method &&
         std::string_view(method) == "POST" && is_ui_address(webkit_web_view_get_uri(view));
}

std::string read_body(WebKitURISchemeRequest* request) {
  std::string text;
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) return text;
  char chunk[16384];
  gssize got;
  while ((got = g_input_stream_read(body, chunk, sizeof chunk, nullptr, nullptr)) > 0)
    text.append(chunk, static_cast<std::size_t>(got));
  g_object_unref(body);
  return text;
}

}  // namespace

BridgeHost::BridgeHost(Dispatcher& dispatcher, PageEvents& events, UpdateBridge& update,
                       OrderedJson config)
    : events_(events),
      requests_(PageRequests::Services{
          dispatcher, events, run_on_main_thread, [&update] { return update.restart(); },
          [this](const std::string& event, const OrderedJson& payload) {
            if (page_events_) page_events_(event, payload);
          }}),
      config_(std::move(config)) {}

WebKitUserContentManager* BridgeHost::content_for(const std::string& label) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_script(content, bridge_script(label, config_), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  if (label == "main") {
    std::string extra = test_hooks::main_window_script();
    if (!extra.empty()) add_script(content, extra, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  }
  return content;
}

void BridgeHost::serve_on(WebKitWebContext* context) {
  const std::string scheme(kIpcScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, this, nullptr);
  // The page's origin is the UI scheme's, so its calls cross origins.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(
      webkit_web_context_get_security_manager(context), scheme.c_str());
}

void BridgeHost::add_view(const std::string& label, WebKitWebView* view, GtkWindow* window) {
  views_.push_back(View{label, view, window});
  events_.open_window(label);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

// Once another page replaces a view's page, the old page's request for events is gone with it,
// unanswered: it is let go, so events that come before the new page asks wait for that page.
// What was sent to the old page stays with it.
void BridgeHost::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* host = static_cast<BridgeHost*>(data);
  if (const std::string* label = host->label_of(view)) host->events_.page_replaced(*label);
}

void BridgeHost::on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* host = static_cast<BridgeHost*>(data);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const std::string* label = host->label_of(view);
  if (!label || !from_our_page(request, view))
    return finish_with_error(request, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, kForeignCaller);
  // Answered at most once, on the main thread, whichever thread finished the work; the request
  // is let go with the last copy of the answer, used or not.
  std::shared_ptr<WebKitURISchemeRequest> held(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                                               g_object_unref);
  // Each message has a reply of its own, so answers carry no id.
  auto answer = [held](const PageAnswer& page_answer) {
    const std::string text = answer_text(std::nullopt, page_answer.reply);
    run_on_main_thread([held, text] {
      GInputStream* body = memory_stream(text);
      respond(held.get(), body, static_cast<gint64>(text.size()), 200, "application/json",
              {{"Access-Control-Allow-Origin", kUiOrigin}, {"Cache-Control", "no-store"}});
      g_object_unref(body);
    });
  };
  host->requests_.handle_message(
      *label, read_body(request), answer,
      [host, label = *label](const std::string& kind, const nlohmann::json& message,
                             const PageAnswerFn& answer) {
        return host->handle_own(label, kind, message, answer);
      });
}

// The desktop's own requests, beside the request layer's.
bool BridgeHost::handle_own(const std::string& label, const std::string& kind,
                            const nlohmann::json& message, const PageAnswerFn& answer) {
  if (kind == "pickFolder") {
    auto title = message.find("title");
    pick_folder(label,
                title != message.end() && title->is_string() ? title->get<std::string>() : "",
                answer);
    return true;
  }
  if (kind == "trayHost") {
    answer(ok(actions_.tray_hosted && actions_.tray_hosted()));
    return true;
  }
  if (kind == "showMini") {
    if (actions_.show_mini) actions_.show_mini();
    answer(ok(nullptr));
    return true;
  }
  return false;
}

void BridgeHost::pick_folder(const std::string& label, const std::string& title,
                             PageAnswerFn answer) {
  const View* parent = find(label);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), parent ? parent->window : nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
      kPickFolderAccept, kPickFolderCancel);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* pending = new PageAnswerFn(std::move(answer));
  g_signal_connect(dialog, "response",
                   G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                     auto* reply = static_cast<PageAnswerFn*>(data);
                     OrderedJson chosen = nullptr;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
                       if (path) {
                         // Paths travel as text; bytes that are not UTF-8 become U+FFFD.
                         char* valid = g_utf8_make_valid(path, -1);
                         chosen = std::string(valid);
                         g_free(valid);
                         g_free(path);
                       }
                     }
                     (*reply)(ok(chosen));
                     delete reply;
                     g_object_unref(d);
                   }),
                   pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void BridgeHost::confirm(const std::string& label, const std::string& question,
                         std::function<void(bool)> done) {
  const View* found = find(label);
  if (!found) return done(false);
  WebKitWebView* view = found->view;
  const std::string script = "confirm(" + script_literal(question) + ")";
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool)>> done(
            static_cast<std::function<void(bool)>*>(data));
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        const bool yes = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        if (value) g_object_unref(value);
        (*done)(yes);
      },
      new std::function<void(bool)>(std::move(done)));
}

const std::string* BridgeHost::label_of(WebKitWebView* view) const {
  for (const View& v : views_)
    if (v.view == view) return &v.label;
  return nullptr;
}

BridgeHost::View* BridgeHost::find(const std::string& label) {
  for (View& v : views_)
    if (v.label == label) return &v;
  return nullptr;
}

}  // namespace ondalume::desktop
