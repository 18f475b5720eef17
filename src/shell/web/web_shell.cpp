#include "shell/web/web_shell.hpp"

#include <glib-unix.h>
#include <libsoup/soup.h>

#include <functional>
#include <iostream>
#include <map>

#include "bridge/call_protocol.hpp"
#include "bridge/page_events.hpp"
#include "bridge/page_requests.hpp"
#include "context/session.hpp"
#include "shell/embedded/config.hpp"
#include "shell/file_serving.hpp"
#include "shell/page_config.hpp"
#include "shell/update_bridge.hpp"
#include "shell/web/file_answers.hpp"
#include "shell/web/page_bridge.hpp"
#include "shell/web/request_gate.hpp"
#include "shell/web/resume.hpp"
#include "shell/web/soup_messages.hpp"

namespace ondalume::web {

// Texts of the refusals and failures, for whoever reads the response or the terminal.
inline constexpr const char* kWrongHostText = "endereco nao autorizado";
inline constexpr const char* kForeignOriginText = "origem nao autorizada";
inline constexpr const char* kNoSecretText =
    "acesso negado: abra o endereco exibido pelo Ondalume ao iniciar";
inline constexpr const char* kCannotListenText = "nao foi possivel escutar em 127.0.0.1:";

namespace {

// The page's address without the secret, where the browser goes once it holds the cookie.
// (The HTTP layer hands the path over decoded; it goes back out encoded.)
std::string address_without_secret(GUri* uri) {
  std::string location = url_path_for(g_uri_get_path(uri));
  std::string kept;
  if (const char* query = g_uri_get_query(uri)) {
    std::string_view rest = query;
    while (!rest.empty()) {
      auto end = rest.find('&');
      std::string_view item = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (item.empty() || item == "k" || item.substr(0, 2) == "k=") continue;
      kept += (kept.empty() ? "" : "&") + std::string(item);
    }
  }
  return kept.empty() ? location : location + "?" + kept;
}

const char* query_value(GHashTable* query, const char* name) {
  return query ? static_cast<const char*>(g_hash_table_lookup(query, name)) : nullptr;
}

// The number in an event stream's Last-Event-ID (sent when the browser connects again), if any.
std::optional<std::uint64_t> last_event_id(SoupServerMessage* msg) {
  const std::string_view text = request_header(msg, "Last-Event-ID");
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos ||
      text.size() > 19)
    return std::nullopt;
  return std::stoull(std::string(text));
}

struct PendingCall {
  std::unique_ptr<HeldMessage> held;
  bool paused = false;
};

}  // namespace

// The HTTP transport of the page requests (bridge/page_requests.hpp): each bridge address is
// one kind of request, carried to the request layer and its answer carried back; events go to
// each page's event stream.
struct WebShell::Impl {
  AppContext& app;
  AppConfig config;
  UiFiles ui;
  std::string bridge_script;
  std::unique_ptr<RequestGate> gate;
  int bound_port = 0;

  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  SoupServer* server = nullptr;
  std::unique_ptr<UpdateBridge> update;
  // Holds each page's event stream: ends before the server does.
  std::optional<PageEvents> events;
  std::unique_ptr<Session> session;  // the backend's events go to `events` while it lasts
  std::unique_ptr<PageRequests> requests;
  bool stopping = false;

  // Touched on the loop thread only.
  std::map<std::uint64_t, PendingCall> pending_calls;
  std::uint64_t next_call = 0;

  Impl(const CommandTable& commands, AppContext& app_, std::unique_ptr<UpdateBridge> update_)
      : app(app_), config(build_app_config(app_.endpoints)), update(std::move(update_)) {
    RunOnLoop run_on_loop = [this](std::function<void()> work) { on_loop(std::move(work)); };
    events.emplace(run_on_loop);
    events->open_window("main");
    events->open_window("mini");
    session = std::make_unique<Session>(commands, app, &*events, update->commands());
    requests = std::make_unique<PageRequests>(PageRequests::Services{
        session->dispatcher(), *events, run_on_loop, [this] { return restart(); }, nullptr});
  }

  ~Impl() {
    stopping = true;
    if (server) soup_server_disconnect(server);
    session.reset();  // waits for the calls in flight, the updater's too, then lets events go
    update.reset();
    // Their answers and events were posted to the loop; run them so nothing is left behind.
    g_main_context_push_thread_default(context);
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    pending_calls.clear();
    events.reset();
    if (server) g_object_unref(server);
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  // Runs `work` on the loop thread: at once when already there, else queued.
  void on_loop(std::function<void()> work) {
    if (g_main_context_is_owner(context)) {
      work();
      return;
    }
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, context);
    g_source_unref(source);
  }

  Status prepare() {
    if (auto loaded = ui.load(config.ui_files); !loaded) return loaded;
    bridge_script = page_bridge_script(page_config(config.services, update->updates_from_system()));
    return done();
  }

  Status listen(int port) {
    // After an update's restart: the same port and secret, so the open page carries on.
    const std::optional<Resume> resumed = take_over();
    if (resumed) port = resumed->port;
    g_main_context_push_thread_default(context);
    server = SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "server-header", "Ondalume", nullptr));
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
    GError* error = nullptr;
    const bool listening = soup_server_listen(server, address, SoupServerListenOptions(0), &error);
    g_object_unref(address);
    g_object_unref(loopback);
    g_main_context_pop_thread_default(context);
    if (!listening) {
      std::string message = kCannotListenText + std::to_string(port) + ": " + error->message;
      g_error_free(error);
      return fail(message);
    }
    GSList* uris = soup_server_get_uris(server);
    bound_port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    gate = std::make_unique<RequestGate>(bound_port, resumed ? resumed->secret : fresh_secret());
    ui.set_policy(policy_header(config.policy, gate->origin()));
    soup_server_add_early_handler(
        server, nullptr,
        [](SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer) {
          before_body(msg);
        },
        nullptr, nullptr);
    soup_server_add_handler(
        server, nullptr,
        [](SoupServer*, SoupServerMessage* msg, const char*, GHashTable* query, gpointer self) {
          static_cast<Impl*>(self)->handle(msg, query);
        },
        this, nullptr);
    return done();
  }

  // Every request passes the gate first: our host, our origin, our secret.
  void handle(SoupServerMessage* msg, GHashTable* query) {
    GUri* uri = soup_server_message_get_uri(msg);
    switch (gate->check({request_header(msg, "Host"), request_header(msg, "Origin"),
                         request_header(msg, "Cookie"), query_value(query, "k")})) {
      case Verdict::WrongHost:
        return respond_text(msg, 403, kWrongHostText);
      case Verdict::ForeignOrigin:
        return respond_text(msg, 403, kForeignOriginText);
      case Verdict::NoSecret:
        return respond_text(msg, 401, kNoSecretText);
      case Verdict::PassWithSecretInAddress:
        soup_message_headers_append(soup_server_message_get_response_headers(msg), "Set-Cookie",
                                    gate->set_cookie_header().c_str());
        if (is_method(msg, "GET") || is_method(msg, "HEAD"))
          return soup_server_message_set_redirect(msg, 303, address_without_secret(uri).c_str());
        break;
      case Verdict::Pass:
        break;
    }
    route(msg, g_uri_get_path(uri), query);
  }

  void route(SoupServerMessage* msg, std::string_view path, GHashTable* query) {
    const bool reading = is_method(msg, "GET") || is_method(msg, "HEAD");
    const bool posting = is_method(msg, "POST");
    if (path == kInvokePath && posting) return carry(msg, PageRequest::Invoke);
    if (path == kEmitPath && posting) return carry(msg, PageRequest::Emit);
    if (path == kRestartPath && posting) return carry(msg, PageRequest::Restart);
    if (path == kEventsPath && reading) {
      const char* label = query_value(query, "label");
      return open_event_stream(msg, label ? label : "");
    }
    if (path == kBridgeScriptPath && reading) {
      add_common_headers(msg);
      return respond(msg, 200, "text/javascript; charset=utf-8", bridge_script);
    }
    const std::string file_prefix = std::string(kFilePrefix) + "/";
    if (path.substr(0, file_prefix.size()) == file_prefix && reading)
      return serve_local_file(msg, path.substr(kFilePrefix.size()), app.assets);
    if (reading) return ui.serve(msg, path);
    soup_server_message_set_status(msg, 405, nullptr);
  }

  // One request per exchange, so answers carry no id. A bad request is answered 400: a call's
  // and a restart's with the protocol's answer text, an event's with the error text alone; an
  // event passed on is answered 204.
  void carry(SoupServerMessage* msg, PageRequest kind) {
    const std::uint64_t id = hold_call(msg);
    requests->handle("", kind, request_body(msg), [this, id, kind](const PageAnswer& answer) {
      const int status = answer.refused ? 400 : kind == PageRequest::Emit ? 204 : 200;
      if (kind == PageRequest::Emit)
        return answer_call(id, status, "text/plain; charset=utf-8", answer.reply.error);
      answer_call(id, status, "application/json", answer_text(std::nullopt, answer.reply));
    });
    pause_if_pending(id);
  }

  // A request answered by answer_call, at once or later.
  std::uint64_t hold_call(SoupServerMessage* msg) {
    const std::uint64_t id = next_call++;
    pending_calls.emplace(id, PendingCall{std::make_unique<HeldMessage>(msg), false});
    return id;
  }

  void pause_if_pending(std::uint64_t id) {
    auto still = pending_calls.find(id);
    if (still != pending_calls.end()) {  // answered when the work finishes
      soup_server_message_pause(still->second.held->msg());
      still->second.paused = true;
    }
  }

  void answer_call(std::uint64_t id, int status, const char* type, const std::string& body) {
    auto it = pending_calls.find(id);
    if (it == pending_calls.end()) return;
    PendingCall call = std::move(it->second);
    pending_calls.erase(it);
    if (stopping || call.held->finished()) return;
    if (status == 204)
      soup_server_message_set_status(call.held->msg(), status, nullptr);
    else
      respond(call.held->msg(), status, type, body);
    if (call.paused) soup_server_message_unpause(call.held->msg());
  }

  // Returns only when the program could not be started again, with the reason.
  std::string restart() {
    hand_over({bound_port, gate->secret()});
    std::string failure = update->restart();
    withdraw_resume();
    return failure;
  }

  // Each event is written with its number, so a browser that connects again names the last it
  // had (Last-Event-ID) and gets what came after.
  void open_event_stream(SoupServerMessage* msg, const std::string& label) {
    if (!events->has_window(label)) return respond_text(msg, 400, bad_request::kUnknownWindow);
    SoupMessageHeaders* out = soup_server_message_get_response_headers(msg);
    soup_message_headers_set_content_type(out, "text/event-stream", nullptr);
    soup_message_headers_set_encoding(out, SOUP_ENCODING_CHUNKED);
    soup_message_headers_replace(out, "Cache-Control", "no-store");
    SoupMessageBody* body = soup_server_message_get_response_body(msg);
    soup_message_body_set_accumulate(body, FALSE);
    // A first comment sends the headers at once: the page knows it is registered.
    static constexpr char kHello[] = ": ondalume\n\n";
    soup_message_body_append(body, SOUP_MEMORY_STATIC, kHello, sizeof kHello - 1);
    soup_server_message_set_status(msg, 200, nullptr);
    auto held = std::make_shared<HeldMessage>(msg);
    events->follow(
        label, last_event_id(msg), [this, held](std::uint64_t number, const std::string& text) {
          if (stopping || held->finished()) return false;
          const std::string frame = "id: " + std::to_string(number) + "\ndata: " + text + "\n\n";
          soup_message_body_append(soup_server_message_get_response_body(held->msg()),
                                   SOUP_MEMORY_COPY, frame.data(), frame.size());
          soup_server_message_unpause(held->msg());
          return true;
        });
  }
};

WebShell::WebShell(const CommandTable& table, AppContext& app, BeforeRestart before_restart)
    : impl_(std::make_unique<Impl>(
          table, app, std::make_unique<UpdateBridge>(app, std::move(before_restart)))) {}

WebShell::WebShell(const CommandTable& table, AppContext& app, update::UpdaterSettings updater,
                   BeforeRestart before_restart)
    : impl_(std::make_unique<Impl>(
          table, app,
          std::make_unique<UpdateBridge>(app, std::move(updater), std::move(before_restart)))) {}

WebShell::~WebShell() = default;

Status WebShell::start(int port) {
  auto prepared = impl_->prepare();
  if (!prepared) return prepared;
  return impl_->listen(port);
}

int WebShell::port() const {
  return impl_->bound_port;
}

const std::string& WebShell::secret() const {
  return impl_->gate->secret();
}

std::string WebShell::address() const {
  return impl_->gate->origin() + "/?k=" + secret();
}

void WebShell::run() {
  g_main_context_push_thread_default(impl_->context);
  g_main_loop_run(impl_->loop);
  g_main_context_pop_thread_default(impl_->context);
}

void WebShell::quit() {
  // Queued rather than direct, so a quit that comes before run() starts is not lost.
  GMainLoop* loop = impl_->loop;
  impl_->on_loop([loop] { g_main_loop_quit(loop); });
}

void WebShell::quit_on_signal(int signal_number) {
  GSource* source = g_unix_signal_source_new(signal_number);
  g_source_set_callback(
      source,
      [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_CONTINUE;
      },
      impl_->loop, nullptr);
  g_source_attach(source, impl_->context);
  g_source_unref(source);
}

int run_web_shell(const CommandTable& table, AppContext& app, int port,
                  BeforeRestart before_restart) {
  WebShell shell(table, app, std::move(before_restart));
  auto started = shell.start(port);
  if (!started) {
    std::cerr << "ondalume: " << started.error() << "\n";
    return 1;
  }
  shell.quit_on_signal(SIGINT);
  shell.quit_on_signal(SIGTERM);
  std::cout << shell.address() << std::endl;
  shell.run();
  return 0;
}

}  // namespace ondalume::web
