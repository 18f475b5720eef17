#include "shell/web/web_shell.hpp"

#include <glib-unix.h>
#include <libsoup/soup.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <list>
#include <map>
#include <nlohmann/json.hpp>

#include "bridge/call_json.hpp"
#include "bridge/call_protocol.hpp"
#include "bridge/dispatcher.hpp"
#include "shell/embedded/config.hpp"
#include "shell/file_serving.hpp"
#include "shell/page_config.hpp"
#include "shell/update_bridge.hpp"
#include "shell/web/page_bridge.hpp"
#include "shell/web/request_gate.hpp"
#include "shell/web/resume.hpp"

namespace ondalume::web {

// Texts of the refusals and failures, for whoever reads the response or the terminal.
inline constexpr const char* kWrongHostText = "endereco nao autorizado";
inline constexpr const char* kForeignOriginText = "origem nao autorizada";
inline constexpr const char* kNoSecretText =
    "acesso negado: abra o endereco exibido pelo Ondalume ao iniciar";
inline constexpr const char* kFileNotGrantedText = "arquivo nao autorizado";
inline constexpr const char* kBadRequestText = "pedido invalido";
inline constexpr const char* kBadEmitText =
    "pedido invalido: esperado target (main ou mini) e event";
inline constexpr const char* kTooDeepText = "pedido invalido: JSON aninhado demais";
inline constexpr const char* kTooWideText = "pedido invalido: objeto JSON com membros demais";
inline constexpr const char* kTooLargeText = "pedido grande demais";
inline constexpr const char* kNoLengthText = "pedido sem Content-Length";
inline constexpr const char* kNoDocumentText = "interface embutida sem index.html";
inline constexpr const char* kCannotListenText = "nao foi possivel escutar em 127.0.0.1:";
inline constexpr const char* kFileUnavailableText = "arquivo indisponivel: ";

namespace {

// A request body is buffered whole before its handler runs, so it is bounded before it is
// read; pages send a few kilobytes at most.
constexpr goffset kLargestBody = 1024 * 1024;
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

// The request body as JSON: discarded when it is not JSON, fails when it nests too deep.
Result<nlohmann::json> request_json(SoupServerMessage* msg) {
  auto parsed = parse_call_json(request_body(msg));
  if (!parsed) return fail(kTooDeepText);
  return std::move(*parsed);
}

// Once the headers are read, before the body.
//
// Every answer closes its connection: libsoup 3.2 keeps a kept-alive connection open for good
// once the client closes it while idle (as browsers do), one descriptor and some memory each.
//
// A body larger than kLargestBody, or of a length not given, is refused; libsoup still reads
// it to the end before answering, so it is read without being kept.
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

// A message kept open past its handler, with the signal that tells us when it is over.
struct HeldMessage {
  SoupServerMessage* msg = nullptr;
  gulong finished_handler = 0;
  bool finished = false;

  explicit HeldMessage(SoupServerMessage* message)
      : msg(SOUP_SERVER_MESSAGE(g_object_ref(message))) {
    finished_handler =
        g_signal_connect(msg, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer self) {
                           static_cast<HeldMessage*>(self)->finished = true;
                         }),
                         this);
  }
  ~HeldMessage() {
    g_signal_handler_disconnect(msg, finished_handler);
    g_object_unref(msg);
  }
  HeldMessage(const HeldMessage&) = delete;
  HeldMessage& operator=(const HeldMessage&) = delete;
};

struct PendingCall {
  std::unique_ptr<HeldMessage> held;
  bool paused = false;
};

struct EventStream {
  std::unique_ptr<HeldMessage> held;
  std::string label;
};

}  // namespace

struct WebShell::Impl : EventSink {
  AppContext& app;
  EventSink* previous_events;
  AppConfig config;
  std::vector<std::string> ui_contents;  // decompressed, parallel to config.ui_files
  std::string bridge_script;
  std::string policy;
  std::unique_ptr<RequestGate> gate;
  int bound_port = 0;

  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  SoupServer* server = nullptr;
  std::unique_ptr<UpdateBridge> update;
  CommandTable table;  // the program's commands and the updater's
  std::unique_ptr<Dispatcher> dispatcher;
  bool stopping = false;

  // Touched on the loop thread only.
  std::map<std::uint64_t, PendingCall> pending_calls;
  std::uint64_t next_call = 0;
  std::list<EventStream> streams;

  Impl(const CommandTable& commands, AppContext& app_, std::unique_ptr<UpdateBridge> update_)
      : app(app_),
        previous_events(app_.events),
        config(build_app_config(app_.endpoints)),
        update(std::move(update_)),
        table(commands.with(update->commands())) {
    app.events = this;
    dispatcher = std::make_unique<Dispatcher>(table, app);
  }

  ~Impl() override {
    stopping = true;
    if (server) soup_server_disconnect(server);
    dispatcher.reset();  // waits for the asynchronous calls in flight, the updater's too
    update.reset();
    // Their answers were posted to the loop; run them so nothing is left behind.
    g_main_context_push_thread_default(context);
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    pending_calls.clear();
    streams.clear();
    if (server) g_object_unref(server);
    g_main_loop_unref(loop);
    g_main_context_unref(context);
    app.events = previous_events;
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
    for (const auto& file : config.ui_files) {
      auto content = decompress(file);
      if (!content) return fail(content.error());
      ui_contents.push_back(std::move(content).value());
    }
    const EmbeddedFile* document = find_ui_file(config.ui_files, kDocumentPath);
    if (!document) return fail(kNoDocumentText);
    std::string& text = ui_contents[document - config.ui_files.data()];
    auto injected = with_bridge_script(text);
    if (!injected) return fail(injected.error());
    text = std::move(injected).value();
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
    policy = policy_header(config.policy, gate->origin());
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

  void handle(SoupServerMessage* msg, GHashTable* query) {
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(msg);
    auto header = [headers](const char* name) {
      const char* value = soup_message_headers_get_one(headers, name);
      return std::string_view(value ? value : "");
    };
    const char* key = query ? static_cast<const char*>(g_hash_table_lookup(query, "k")) : nullptr;
    GUri* uri = soup_server_message_get_uri(msg);
    switch (gate->check({header("Host"), header("Origin"), header("Cookie"), key})) {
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
    if (path == kInvokePath && posting) return invoke(msg);
    if (path == kEmitPath && posting) return emit_from_page(msg);
    if (path == kRestartPath && posting) return restart(msg);
    if (path == kEventsPath && reading) {
      const char* label =
          query ? static_cast<const char*>(g_hash_table_lookup(query, "label")) : nullptr;
      return open_event_stream(msg, label ? label : "");
    }
    if (path == kBridgeScriptPath && reading) {
      add_common_headers(msg);
      return respond(msg, 200, "text/javascript; charset=utf-8", bridge_script);
    }
    const std::string file_prefix = std::string(kFilePrefix) + "/";
    if (path.substr(0, file_prefix.size()) == file_prefix && reading)
      return serve_file(msg, path.substr(kFilePrefix.size()));
    if (reading) return serve_ui(msg, path);
    soup_server_message_set_status(msg, 405, nullptr);
  }

  void add_common_headers(SoupServerMessage* msg) {
    SoupMessageHeaders* out = soup_server_message_get_response_headers(msg);
    soup_message_headers_replace(out, "Cache-Control", "no-cache");
    soup_message_headers_replace(out, "X-Content-Type-Options", "nosniff");
  }

  void serve_ui(SoupServerMessage* msg, std::string_view path) {
    const EmbeddedFile* file = find_ui_file(config.ui_files, path);
    if (!file) return respond_text(msg, 404, kBadRequestText);
    const std::string& content = ui_contents[file - config.ui_files.data()];
    add_common_headers(msg);
    soup_message_headers_replace(soup_server_message_get_response_headers(msg),
                                 "Content-Security-Policy", policy.c_str());
    soup_server_message_set_status(msg, 200, nullptr);
    soup_server_message_set_response(msg, std::string(content_type_for(file->path)).c_str(),
                                     SOUP_MEMORY_STATIC, content.data(), content.size());
  }

  // `local_path` comes decoded from the HTTP layer.
  void serve_file(SoupServerMessage* msg, std::string_view local_path) {
    auto path = checked_local_path(local_path);
    if (!path) return respond_text(msg, 400, path.error());
    if (!app.assets.allows(path.value())) return respond_text(msg, 403, kFileNotGrantedText);
    std::error_code error_code;
    const auto canonical = std::filesystem::canonical(path.value(), error_code);
    GError* error = nullptr;
    GMappedFile* mapped =
        error_code ? nullptr : g_mapped_file_new(canonical.c_str(), FALSE, &error);
    if (!mapped) {
      std::string cause = error ? error->message : error_code.message();
      if (error) g_error_free(error);
      return respond_text(msg, 404, kFileUnavailableText + cause);
    }
    GBytes* whole = g_mapped_file_get_bytes(mapped);
    g_mapped_file_unref(mapped);
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(msg);
    const char* range = soup_message_headers_get_one(headers, "Range");
    FileAnswer answer = plan_file_answer(g_bytes_get_size(whole), range ? range : "");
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

  // One call per request, so its answer carries no id.
  void invoke(SoupServerMessage* msg) {
    auto parsed = request_json(msg);
    auto call = parsed ? read_call(parsed.value()) : Result<CallRequest>(fail(parsed.error()));
    if (!call)
      return respond(msg, 400, "application/json",
                     answer_text(std::nullopt, Reply::failure(call.error())));
    const std::uint64_t id = hold_call(msg);
    dispatcher->call(call.value().cmd, call.value().args, [this, id](Reply reply) {
      std::string answer = answer_text(std::nullopt, reply);
      on_loop([this, id, answer = std::move(answer)] { answer_call(id, answer); });
    });
    pause_if_pending(id);
  }

  // A call answered by answer_call, at once or later from another thread.
  std::uint64_t hold_call(SoupServerMessage* msg) {
    const std::uint64_t id = next_call++;
    pending_calls.emplace(id, PendingCall{std::make_unique<HeldMessage>(msg), false});
    return id;
  }

  void pause_if_pending(std::uint64_t id) {
    auto still = pending_calls.find(id);
    if (still != pending_calls.end()) {  // answered when the work finishes
      soup_server_message_pause(still->second.held->msg);
      still->second.paused = true;
    }
  }

  void answer_call(std::uint64_t id, const std::string& answer) {
    auto it = pending_calls.find(id);
    if (it == pending_calls.end()) return;
    PendingCall call = std::move(it->second);
    pending_calls.erase(it);
    if (stopping || call.held->finished) return;
    respond(call.held->msg, 200, "application/json", answer);
    if (call.paused) soup_server_message_unpause(call.held->msg);
  }

  // Returns only when the program could not be started again.
  void restart(SoupServerMessage* msg) {
    hand_over({bound_port, gate->secret()});
    const std::string failure = update->restart();
    withdraw_resume();
    respond(msg, 200, "application/json", answer_text(std::nullopt, Reply::failure(failure)));
  }

  void open_event_stream(SoupServerMessage* msg, const std::string& label) {
    if (label != "main" && label != "mini") return respond_text(msg, 400, kBadRequestText);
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
    streams.push_back(EventStream{std::make_unique<HeldMessage>(msg), label});
  }

  void push_event(const std::string& event, const std::optional<std::string>& target,
                  const OrderedJson& payload) {
    streams.remove_if([](const EventStream& stream) { return stream.held->finished; });
    const std::string frame = "data: " + window_event_text(event, payload) + "\n\n";
    for (auto& stream : streams) {
      if (target && stream.label != *target) continue;
      soup_message_body_append(soup_server_message_get_response_body(stream.held->msg),
                               SOUP_MEMORY_COPY, frame.data(), frame.size());
      soup_server_message_unpause(stream.held->msg);
    }
  }

  // EventSink: the backend's events, from any thread.
  Status emit(const std::string& event, const std::optional<std::string>& target,
              const OrderedJson& payload) override {
    on_loop([this, event, target, payload] {
      if (!stopping) push_event(event, target, payload);
    });
    return done();
  }

  // `emitTo` of a page: an event for the other window's pages.
  void emit_from_page(SoupServerMessage* msg) {
    // Read in the page's own member order, in which its payload is passed on.
    const std::string body = request_body(msg);
    auto parsed = parse_relayed_json(body);
    if (!parsed)  // only a refused text is read twice, to say which bound it crossed
      return respond_text(msg, 400, parse_call_json(body) ? kTooWideText : kTooDeepText);
    const OrderedJson& request = *parsed;
    auto text = [&request](const char* key) {
      auto it = request.is_object() ? request.find(key) : request.end();
      return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string target = text("target"), event = text("event");
    if ((target != "main" && target != "mini") || event.empty())
      return respond_text(msg, 400, kBadEmitText);
    push_event(event, target, request.value("payload", OrderedJson(nullptr)));
    soup_server_message_set_status(msg, 204, nullptr);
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
