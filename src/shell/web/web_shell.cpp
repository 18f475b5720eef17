#include "shell/web/web_shell.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

#include "bridge/call_protocol.hpp"
#include "bridge/page_events.hpp"
#include "bridge/page_requests.hpp"
#include "context/session.hpp"
#include "shell/embedded/config.hpp"
#include "shell/file_serving.hpp"
#include "shell/page_config.hpp"
#include "shell/update_bridge.hpp"
#include "shell/web/file_answers.hpp"
#include "shell/web/http_exchange.hpp"
#include "shell/web/page_bridge.hpp"
#include "shell/web/request_gate.hpp"
#include "shell/web/resume.hpp"
#include "shell/web/stop_requests.hpp"
#include "shell/web/work_loop.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ondalume::web {

// Texts of the refusals and failures, for whoever reads the response or the terminal.
inline constexpr const char* kWrongHostText = "endereco nao autorizado";
inline constexpr const char* kForeignOriginText = "origem nao autorizada";
inline constexpr const char* kNoSecretText =
    "acesso negado: abra o endereco exibido pelo Ondalume ao iniciar";
inline constexpr const char* kCannotListenText = "nao foi possivel escutar em 127.0.0.1:";
inline constexpr const char* kStoppingText = "o Ondalume esta encerrando";

namespace {

// How often an event stream with nothing to send looks whether its page is still there.
constexpr auto kStreamCheck = std::chrono::milliseconds(500);

// The page's address without the secret, where the browser goes once it holds the cookie.
// (The HTTP layer hands the path over decoded; it goes back out encoded.)
std::string address_without_secret(const httplib::Request& req) {
  const std::string path = request_path(req);
  std::string location = url_path_for(std::u8string(path.begin(), path.end()));
  std::string kept;
  const auto query_start = req.target.find('?');
  std::string_view rest = query_start == std::string::npos
                              ? std::string_view()
                              : std::string_view(req.target).substr(query_start + 1);
  while (!rest.empty()) {
    auto end = rest.find('&');
    std::string_view item = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (item.empty() || item == "k" || item.substr(0, 2) == "k=") continue;
    kept += (kept.empty() ? "" : "&") + std::string(item);
  }
  return kept.empty() ? location : location + "?" + kept;
}

// The number in an event stream's Last-Event-ID (sent when the browser connects again), if any.
std::optional<std::uint64_t> last_event_id(const httplib::Request& req) {
  const std::string text = req.get_header_value("Last-Event-ID");
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19)
    return std::nullopt;
  return std::stoull(text);
}

bool is_reading(const httplib::Request& req) {
  return req.method == "GET" || req.method == "HEAD";
}

// Only this port on the loopback address, and only this program: on Linux a port in
// TIME_WAIT may be taken again (a restart after an update takes its own port back), but no
// second socket may share it; on Windows no other program may take it over.
void listening_socket_options(socket_t socket) {
  int yes = 1;
#ifdef _WIN32
  setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<char*>(&yes), sizeof yes);
#else
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
}

// A call's answer, handed from the loop thread to the connection's.
struct Answer {
  bool ready = false;
  int status = 0;
  const char* type = "";
  std::string body;
};

// An event stream's frames not yet written, handed from the loop thread to the connection's.
struct EventStream {
  bool registered = false;
  bool ended = false;
  std::deque<std::string> frames;
};

}  // namespace

// The HTTP transport of the page requests (bridge/page_requests.hpp): each bridge address is
// one kind of request, carried to the request layer and its answer carried back; events go to
// each page's event stream. Connections are served on threads of their own
// (ConnectionThreads); the request layer runs on the loop thread, which they hand work to and
// wait on.
struct WebShell::Impl {
  AppContext& app;
  AppConfig config;
  UiFiles ui;
  std::string bridge_script;
  std::unique_ptr<RequestGate> gate;
  int bound_port = 0;

  WorkLoop loop;
  std::unique_ptr<UpdateBridge> update;
  std::optional<PageEvents> events;
  std::unique_ptr<Session> session;  // the backend's events go to `events` while it lasts
  std::unique_ptr<PageRequests> requests;

  httplib::Server server;
  std::thread listener;
  std::unique_ptr<StopRequests> stop_requests;

  // Guards the answers and event streams the connection threads wait on.
  std::mutex handover;
  std::condition_variable handed;
  bool stopping = false;

  Impl(const CommandTable& commands, AppContext& app_, std::unique_ptr<UpdateBridge> update_)
      : app(app_), config(build_app_config(app_.endpoints)), update(std::move(update_)) {
    RunOnLoop run_on_loop = [this](std::function<void()> work) {
      loop.run_on_loop(std::move(work));
    };
    events.emplace(run_on_loop);
    events->open_window("main");
    events->open_window("mini");
    session = std::make_unique<Session>(commands, app, &*events, update->commands());
    requests = std::make_unique<PageRequests>(PageRequests::Services{
        session->dispatcher(), *events, run_on_loop, [this] { return restart(); }, nullptr});
  }

  ~Impl() {
    stop_requests.reset();
    {
      std::lock_guard lock(handover);
      stopping = true;
      handed.notify_all();
    }
    server.stop();
    if (listener.joinable()) listener.join();
    session.reset();  // waits for the calls in flight, the updater's too, then lets events go
    update.reset();
    // Their answers and events were handed to the loop; run them so nothing is left behind.
    loop.drain();
    events.reset();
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
    server.set_socket_options(listening_socket_options);
    const bool bound = port == 0 ? (bound_port = server.bind_to_any_port("127.0.0.1")) > 0
                                 : server.bind_to_port("127.0.0.1", bound_port = port);
    if (!bound)
      return fail(kCannotListenText + std::to_string(port) + ": " + last_socket_error_text());
    gate = std::make_unique<RequestGate>(bound_port, resumed ? resumed->secret : fresh_secret());
    ui.set_policy(policy_header(config.policy, gate->origin()));
    configure_server();
    listener = std::thread([this] { server.listen_after_bind(); });
    return done();
  }

  void configure_server() {
    server.new_task_queue = [] { return new ConnectionThreads; };
    // Every answer closes its connection: a connection kept open would hold its thread, and a
    // body left unread by a refusal would be read as the next request.
    server.set_keep_alive_max_count(1);
    // What the library reads itself (the bodies of methods we refuse anyway) is bounded too.
    server.set_payload_max_length(kLargestBody);
    server.set_expect_100_continue_handler([](const httplib::Request& req, httplib::Response& res) {
      return refuse_body_early(req, res) ? res.status : 100;
    });
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      if (admit(req, res)) route_reading(req, res);
    });
    server.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
      if (!admit(req, res)) return discard_body(req, reader);
      if (auto body = read_body(req, res, reader)) route_posting(req, res, std::move(*body));
    });
    const auto refuse_method = [this](const httplib::Request& req, httplib::Response& res) {
      if (admit(req, res)) res.status = 405;
    };
    server.Put(".*", refuse_method);
    server.Delete(".*", refuse_method);
    server.Patch(".*", refuse_method);
    server.Options(".*", refuse_method);
  }

  // Every request passes the gate first: our host, our origin, our secret. False when it was
  // answered here.
  bool admit(const httplib::Request& req, httplib::Response& res) {
    const std::string key = req.get_param_value("k");
    switch (
        gate->check({req.get_header_value("Host"), req.get_header_value("Origin"),
                     req.get_header_value("Cookie"), req.has_param("k") ? key.c_str() : nullptr})) {
      case Verdict::WrongHost:
        respond_text(res, 403, kWrongHostText);
        return false;
      case Verdict::ForeignOrigin:
        respond_text(res, 403, kForeignOriginText);
        return false;
      case Verdict::NoSecret:
        respond_text(res, 401, kNoSecretText);
        return false;
      case Verdict::PassWithSecretInAddress:
        res.set_header("Set-Cookie", gate->set_cookie_header());
        if (!is_reading(req)) return true;
        res.set_redirect(gate->origin() + address_without_secret(req), 303);
        return false;
      case Verdict::Pass:
        return true;
    }
    return false;
  }

  void route_reading(const httplib::Request& req, httplib::Response& res) {
    // Our answers apply their own range rules (shell/file_serving.hpp); the library's would
    // cut the body a second time. The request is the library's own, not a constant one.
    const_cast<httplib::Request&>(req).ranges.clear();
    const std::string full_path = request_path(req);
    const std::string_view path = full_path;
    if (path == kEventsPath) return open_event_stream(req, res);
    if (path == kBridgeScriptPath) {
      add_common_headers(res);
      return respond(res, 200, "text/javascript; charset=utf-8", bridge_script);
    }
    // A file's address is read still encoded (shell/file_serving.hpp).
    const std::string encoded = encoded_request_path(req);
    if (encoded.starts_with(std::string(kFilePrefix) + "/"))
      return serve_local_file(res, std::string_view(encoded).substr(kFilePrefix.size()),
                              req.get_header_value("Range"), app.assets);
    ui.serve(res, path);
  }

  void route_posting(const httplib::Request& req, httplib::Response& res, std::string body) {
    if (req.path == kInvokePath) return carry(res, PageRequest::Invoke, std::move(body));
    if (req.path == kEmitPath) return carry(res, PageRequest::Emit, std::move(body));
    if (req.path == kRestartPath) return carry(res, PageRequest::Restart, std::move(body));
    res.status = 405;
  }

  // One request per exchange, so answers carry no id. A bad request is answered 400: a call's
  // and a restart's with the protocol's answer text, an event's with the error text alone; an
  // event passed on is answered 204.
  void carry(httplib::Response& res, PageRequest kind, std::string body) {
    auto answer = std::make_shared<Answer>();
    loop.run_on_loop([this, answer, kind, body = std::move(body)] {
      requests->handle("", kind, body, [this, answer, kind](const PageAnswer& reply) {
        std::lock_guard lock(handover);
        answer->status = reply.refused ? 400 : kind == PageRequest::Emit ? 204 : 200;
        if (kind == PageRequest::Emit) {
          answer->type = "text/plain; charset=utf-8";
          answer->body = reply.reply.error;
        } else {
          answer->type = "application/json";
          answer->body = answer_text(std::nullopt, reply.reply);
        }
        answer->ready = true;
        handed.notify_all();
      });
    });
    std::unique_lock lock(handover);
    handed.wait(lock, [&] { return answer->ready || stopping; });
    if (!answer->ready) return respond_text(res, 503, kStoppingText);
    if (answer->status == 204) {
      res.status = 204;
      return;
    }
    respond(res, answer->status, answer->type, answer->body);
  }

  // Returns only when the program could not be started again, with the reason.
  std::string restart() {
    hand_over({bound_port, gate->secret()});
    std::string failure = update->restart();
    withdraw_resume();
    return failure;
  }

  // Each event is written with its number, so a browser that connects again names the last it
  // had (Last-Event-ID) and gets what came after. The stream is registered before its headers
  // go out, so the page, once it sees them, misses no event.
  void open_event_stream(const httplib::Request& req, httplib::Response& res) {
    const std::string label = req.get_param_value("label");
    if (!events->has_window(label)) return respond_text(res, 400, bad_request::kUnknownWindow);
    auto stream = std::make_shared<EventStream>();
    // A first comment sends something at once: the page knows it is registered.
    stream->frames.push_back(": ondalume\n\n");
    loop.run_on_loop([this, stream, label, after = last_event_id(req)] {
      events->follow(label, after, [this, stream](std::uint64_t number, const std::string& text) {
        std::lock_guard lock(handover);
        if (stream->ended || stopping) return false;
        stream->frames.push_back("id: " + std::to_string(number) + "\ndata: " + text + "\n\n");
        handed.notify_all();
        return true;
      });
      std::lock_guard lock(handover);
      stream->registered = true;
      handed.notify_all();
    });
    {
      std::unique_lock lock(handover);
      handed.wait(lock, [&] { return stream->registered || stopping; });
      if (stopping) return respond_text(res, 503, kStoppingText);
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, stream](std::size_t, httplib::DataSink& sink) {
          std::unique_lock lock(handover);
          handed.wait_for(lock, kStreamCheck, [&] { return stopping || !stream->frames.empty(); });
          if (stopping) return false;
          std::deque<std::string> frames = std::move(stream->frames);
          stream->frames.clear();
          lock.unlock();
          if (frames.empty()) return sink.is_writable();
          for (const auto& frame : frames)
            if (!sink.write(frame.data(), frame.size())) return false;
          return true;
        },
        [this, stream](bool) {
          std::lock_guard lock(handover);
          stream->ended = true;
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
  impl_->loop.run();
}

void WebShell::quit() {
  impl_->loop.quit();
}

void WebShell::quit_on_signal(int signal_number) {
  if (!impl_->stop_requests)
    impl_->stop_requests = std::make_unique<StopRequests>([this] { quit(); });
  impl_->stop_requests->watch_signal(signal_number);
}

namespace {

// Each connection is served on a thread of its own, and glibc gives threads heap arenas of
// their own (up to eight per core) that it never hands back: a burst of connections would
// leave the program that much larger for good. Two arenas are plenty for one user's pages.
void share_heap_between_threads() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace

int run_web_shell(const CommandTable& table, AppContext& app, int port,
                  BeforeRestart before_restart) {
  share_heap_between_threads();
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
