#include "shell/desktop/bridge_host.hpp"

#include "bridge/call_json.hpp"
#include "bridge/call_protocol.hpp"
#include "shell/desktop/bridge_script.hpp"
#include "shell/desktop/main_thread.hpp"
#include "shell/desktop/test_hooks.hpp"
#include "shell/page_bridge_object.hpp"

namespace ondalume::desktop {

namespace {

constexpr const char* kBadMessage = "mensagem invalida da ponte";
constexpr const char* kPickFolderAccept = "Selecionar";
constexpr const char* kPickFolderCancel = "Cancelar";

// Each message has a reply of its own, so answers carry no id.
std::string ok(OrderedJson value) { return answer_text(std::nullopt, Reply::success(std::move(value))); }
std::string err(std::string text) { return answer_text(std::nullopt, Reply::failure(std::move(text))); }

void add_script(WebKitUserContentManager* content, const std::string& source,
                WebKitUserScriptInjectionTime when) {
  WebKitUserScript* script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

BridgeHost::BridgeHost(Dispatcher& dispatcher, UpdateBridge& update, OrderedJson config)
    : dispatcher_(dispatcher), update_(update), config_(std::move(config)) {}

BridgeHost::~BridgeHost() {
  for (Channel* channel : channels_) delete channel;
}

WebKitUserContentManager* BridgeHost::content_for(const std::string& label) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_script(content, bridge_script(label, config_), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  if (label == "main") {
    std::string extra = test_hooks::main_window_script();
    if (!extra.empty()) add_script(content, extra, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeChannel,
                                                                         nullptr);
  auto* channel = new Channel{this, label};
  channels_.push_back(channel);
  g_signal_connect(content,
                   (std::string("script-message-with-reply-received::") + kBridgeChannel).c_str(),
                   G_CALLBACK(on_message), channel);
  return content;
}

void BridgeHost::add_view(const std::string& label, WebKitWebView* view, GtkWindow* window) {
  views_.push_back({label, view, window});
}

gboolean BridgeHost::on_message(WebKitUserContentManager*, JSCValue* value,
                                WebKitScriptMessageReply* reply, gpointer data) {
  auto* channel = static_cast<Channel*>(data);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  webkit_script_message_reply_ref(reply);
  // Answered exactly once, on the main thread, whichever thread finished the work.
  auto answer = [context, reply](const std::string& text) {
    run_on_main_thread([context, reply, text] {
      JSCValue* result = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, result);
      g_object_unref(result);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  };
  char* json_text = jsc_value_to_json(value, 0);
  const std::string message = json_text ? json_text : "";
  g_free(json_text);
  channel->host->handle(channel->label, message, std::move(answer));
  return TRUE;
}

void BridgeHost::handle(const std::string& label, const std::string& message_text,
                        std::function<void(const std::string&)> answer) {
  const nlohmann::json message =
      parse_call_json(message_text).value_or(nlohmann::json::value_t::discarded);
  auto text = [&](const char* key) -> const std::string* {
    auto it = message.is_object() ? message.find(key) : message.end();
    return (it != message.end() && it->is_string()) ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* kind = text("kind");
  if (!kind) return answer(err(kBadMessage));

  if (*kind == "invoke") {
    auto call = read_call(message);
    if (!call) return answer(err(call.error()));
    const std::string name = call.value().cmd;
    g_debug("%s: call %s", label.c_str(), name.c_str());
    dispatcher_.call(name, call.value().args, [answer, name](Reply reply) {
      g_debug("reply %s: %s", name.c_str(), reply.ok ? "ok" : reply.error.c_str());
      answer(answer_text(std::nullopt, reply));
    });
    return;
  }
  if (*kind == "emit") {
    const std::string* target = text("target");
    const std::string* event = text("event");
    if (!target || !event) return answer(err(kBadMessage));
    // Passed on in the page's own member order, which `message` has sorted.
    auto relayed = parse_relayed_json(message_text);
    if (!relayed) return answer(err(kBadMessage));
    const OrderedJson payload = relayed->value("payload", OrderedJson(nullptr));
    if (page_events_) page_events_(*event, payload);
    deliver(*event, *target, payload);
    return answer(ok(nullptr));
  }
  if (*kind == "pickFolder") {
    const std::string* title = text("title");
    return pick_folder(label, title ? *title : std::string(), std::move(answer));
  }
  if (*kind == "restart") return answer(err(update_.restart()));  // only when it failed
  if (*kind == "trayHost") return answer(ok(actions_.tray_hosted && actions_.tray_hosted()));
  if (*kind == "showMini") {
    if (actions_.show_mini) actions_.show_mini();
    return answer(ok(nullptr));
  }
  answer(err(kBadMessage));
}

void BridgeHost::pick_folder(const std::string& label, const std::string& title,
                             std::function<void(const std::string&)> answer) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title.c_str(), window_of(label),
                                  GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, kPickFolderAccept,
                                  kPickFolderCancel);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* pending = new std::function<void(const std::string&)>(std::move(answer));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response,
                                                      gpointer data) {
                     auto* reply = static_cast<std::function<void(const std::string&)>*>(data);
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

Status BridgeHost::emit(const std::string& event, const std::optional<std::string>& target,
                        const OrderedJson& payload) {
  run_on_main_thread([this, event, target, payload] { deliver(event, target, payload); });
  return done();
}

void BridgeHost::deliver(const std::string& event, const std::optional<std::string>& target,
                         const OrderedJson& payload) {
  std::string script = deliver_event_script(event, payload);
  for (const View& v : views_) {
    if (target && v.label != *target) continue;
    webkit_web_view_evaluate_javascript(v.view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
}

void BridgeHost::confirm(const std::string& label, const std::string& question,
                         std::function<void(bool)> done) {
  WebKitWebView* view = view_of(label);
  if (!view) return done(false);
  const std::string script = "confirm(" + script_literal(question) + ")";
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        const bool yes = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        if (value) g_object_unref(value);
        (*done)(yes);
      },
      new std::function<void(bool)>(std::move(done)));
}

WebKitWebView* BridgeHost::view_of(const std::string& label) const {
  for (const View& v : views_)
    if (v.label == label) return v.view;
  return nullptr;
}

GtkWindow* BridgeHost::window_of(const std::string& label) const {
  for (const View& v : views_)
    if (v.label == label) return v.window;
  return nullptr;
}

}  // namespace ondalume::desktop
