#include "shell/desktop/desktop_shell.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <iostream>
#include <memory>

#include "bridge/page_events.hpp"
#include "context/mini_player.hpp"
#include "context/session.hpp"
#include "platform/folders.hpp"
#include "recording/recorder.hpp"
#include "shell/desktop/bridge_host.hpp"
#include "shell/desktop/main_thread.hpp"
#include "shell/desktop/mpris.hpp"
#include "shell/desktop/notifications.hpp"
#include "shell/desktop/schemes.hpp"
#include "shell/desktop/tray.hpp"
#include "shell/desktop/windows.hpp"
#include "shell/embedded/config.hpp"
#include "shell/page_config.hpp"
#include "shell/update_bridge.hpp"

namespace ondalume {

namespace {

using namespace desktop;

constexpr const char* kTrayHostEvent = "tray-host-changed";
constexpr const char* kNoDisplay = "nao foi possivel abrir a tela";
constexpr const char* kQuitWhileRecording =
    "Uma gravação está em andamento. Parar a gravação e sair?";

// Everything that lives while the application runs, built once on the first activation.
struct Running {
  Running(const CommandTable& t, AppContext& a, BeforeRestart before_restart)
      : table(t),
        app(a),
        config(build_app_config(a.endpoints)),
        update(std::make_unique<UpdateBridge>(a, std::move(before_restart))) {}

  const CommandTable& table;
  AppContext& app;
  AppConfig config;
  std::unique_ptr<UpdateBridge> update;  // reads the program's path now, before an update
  GtkApplication* application = nullptr;
  std::unique_ptr<PageEvents> page_events;
  std::unique_ptr<Session> session;  // the program's commands and the updater's
  std::unique_ptr<BridgeHost> bridge;
  WebKitWebContext* context = nullptr;
  std::unique_ptr<Windows> windows;
  std::unique_ptr<Tray> tray;
  std::unique_ptr<Mpris> mpris;
  std::unique_ptr<Notifications> notifications;
  std::string fatal;            // set when start-up failed
  bool asking_to_quit = false;  // the recording question is on screen
};

// WebKit draws through DMA-BUF buffers, which need a GPU render node; without one (virtual
// machines, remote and virtual X servers) the page stays blank, so fall back to shared memory.
// A value the user set wins.
void choose_renderer() {
  const char* kSwitch = "WEBKIT_DISABLE_DMABUF_RENDERER";
  if (g_getenv(kSwitch)) return;
  GDir* nodes = g_dir_open("/dev/dri", 0, nullptr);
  bool render_node = false;
  if (nodes) {
    while (const char* name = g_dir_read_name(nodes))
      if (g_str_has_prefix(name, "renderD")) render_node = true;
    g_dir_close(nodes);
  }
  if (!render_node) g_setenv(kSwitch, "1", FALSE);
}

// Local storage and the rest of the pages' data persist under the XDG data home, shared by
// both windows through the one context.
WebKitWebContext* create_web_context(Running& run) {
  const std::string base = (user_data_dir() / run.config.identity.identifier).string();
  const std::string cache =
      std::string(g_get_user_cache_dir()) + "/" + run.config.identity.identifier;
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", (base + "/webkit").c_str(),
                                      "base-cache-directory", (cache + "/webkit").c_str(), nullptr);
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
  g_object_unref(data);
  register_schemes(context, run.config, run.app);
  run.bridge->serve_on(context);
  return context;
}

void quit(Running& run) {
  g_application_quit(G_APPLICATION(run.application));
}

bool tray_hosted(const Running& run) {
  return run.tray && run.tray->hosted();
}

// With a tray host the main window only hides: the tray brings it back and ends the program.
// Without one (GNOME, by default) nothing could, so closing it ends the program, asking first
// while a recording runs; main's shutdown of the backend then finishes the recording cleanly.
void on_main_close(Running& run) {
  if (tray_hosted(run)) return run.windows->hide_main();
  if (!is_recording(run.app.recorder)) return quit(run);
  if (run.asking_to_quit) return;
  run.asking_to_quit = true;
  run.bridge->confirm("main", kQuitWhileRecording, [&run](bool stop) {
    run.asking_to_quit = false;
    if (stop) quit(run);
  });
}

void on_tray_menu(Running& run, const std::string& entry) {
  choose_tray_entry(run.app, entry, {[&run] { run.windows->show_main(); }, [&run] { quit(run); }});
}

// Media keys, the desktop's media panel and notifications follow what the main page sends: its
// state on the way to the mini window, and its notices. Media controls reach the page as the
// mini player's do.
void start_desktop_services(Running& run, GDBusConnection* bus) {
  run.mpris = Mpris::create(
      bus, run.config.identity.identifier,
      {[&run] { run.windows->show_main(); },
       [&run] {
         bool allowed = !is_recording(run.app.recorder);
         on_tray_menu(run, "quit");  // refused while recording, as the tray's "Sair" is
         return allowed;
       },
       [&run](const std::string& action, std::optional<double> value) {
         (void)mini_player_action(run.app, action, value);
       }});
  run.notifications =
      Notifications::create(bus, run.config.identity.name, run.config.identity.identifier,
                            [&run] { run.windows->show_main(); });
  run.bridge->observe_page_events([&run](const std::string& event, const OrderedJson& payload) {
    // Pages still send while the program winds down, after these are gone.
    if (event == kMainStateEvent && run.mpris) run.mpris->update(media_state_from(payload));
    if (event == kDesktopNoticeEvent && run.notifications && !run.windows->main_shown())
      run.notifications->post(payload);
  });
}

// The windows and the tray must exist before the user can do anything; a failure here ends
// the program with the fatal start-up message.
void set_up(Running& run) {
  run.page_events = std::make_unique<PageEvents>(run_on_main_thread);
  run.session =
      std::make_unique<Session>(run.table, run.app, run.page_events.get(), run.update->commands());
  run.bridge = std::make_unique<BridgeHost>(
      run.session->dispatcher(), *run.page_events, *run.update,
      page_config(run.config.services, run.update->updates_from_system()));
  run.context = create_web_context(run);
  run.windows = Windows::create(run.application, run.context, *run.bridge, run.config,
                                [&run] { on_main_close(run); });
  run.app.windows = run.windows.get();
  run.bridge->set_window_actions(
      {[&run] { return tray_hosted(run); }, [&run] { run.windows->show_mini_in_corner(); }});

  GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(run.application));
  if (!bus) {
    g_warning("sem barramento de sessao: o icone da bandeja nao sera mostrado");
    return;
  }
  start_desktop_services(run, bus);
  auto tray = Tray::create(
      bus, run.config.identity.identifier, run.config.identity.name, run.config.window_icon,
      {[&run] { run.windows->show_mini_in_corner(); },
       [&run](const std::string& entry) { on_tray_menu(run, entry); },
       [&run](bool hosted) { run.app.events.emit(kTrayHostEvent, std::nullopt, hosted); }});
  if (!tray) {
    run.fatal = tray.error();
    g_application_quit(G_APPLICATION(run.application));
    return;
  }
  run.tray = std::move(tray).value();
}

void on_activate(GApplication*, gpointer data) {
  auto& run = *static_cast<Running*>(data);
  if (run.windows) {  // launched again: bring the running instance forward
    run.windows->show_main();
    return;
  }
  if (!run.fatal.empty()) return;
  // Lives in the tray: closing every window must not end the program.
  g_application_hold(G_APPLICATION(run.application));
  set_up(run);
}

gboolean on_terminate(gpointer data) {
  g_application_quit(G_APPLICATION(static_cast<Running*>(data)->application));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run_desktop_shell(const CommandTable& table, AppContext& app, BeforeRestart before_restart) {
  choose_renderer();  // while the process has one thread: it changes the environment
  Running run(table, app, std::move(before_restart));
  // The windows' class and the menu entry carry the identifier, so desktops match them.
  g_set_prgname(run.config.identity.identifier.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << kFatalStartMessage << ": " << kNoDisplay << "\n";
    return 1;
  }
  run.application =
      gtk_application_new(run.config.identity.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(run.application, "activate", G_CALLBACK(on_activate), &run);
  // Logging out or `kill` ends the program the same clean way as "Sair".
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_terminate, &run);

  int status = g_application_run(G_APPLICATION(run.application), 0, nullptr);

  run.session.reset();  // the calls in flight answer, then the backend's events stop here
  run.update.reset();   // once no command of its own runs
  app.windows = nullptr;
  run.notifications.reset();
  run.mpris.reset();
  run.tray.reset();
  run.windows.reset();
  if (run.context) g_object_unref(run.context);
  g_object_unref(run.application);

  if (!run.fatal.empty()) {
    std::cerr << kFatalStartMessage << ": " << run.fatal << "\n";
    return 1;
  }
  return status;
}

}  // namespace ondalume
