// Entry point: picks the shell from the command line and, once it returns, finishes the
// backend. The same source builds `ondalume` and the desktop program `ondalume-desktop`, which
// alone links the GTK/WebKit shell.
#include <iostream>

#include "app/commands.hpp"
#include "app/shutdown.hpp"
#include "cli/call_mode.hpp"
#include "cli/desktop_launch.hpp"
#include "cli/json_out.hpp"
#include "cli/options.hpp"
#include "cli/stdio_mode.hpp"
#include "platform/display.hpp"
#include "shell/web/web_shell.hpp"
#ifdef ONDALUME_DESKTOP_PROGRAM
#include "shell/desktop/desktop_shell.hpp"
#endif

using namespace ondalume;

namespace {

int run_mode(const Options& options, const CommandTable& table, AppContext& app,
             [[maybe_unused]] char** argv) {
  // An update's restart replaces the program: it finishes the backend first, as an exit does.
  const BeforeRestart finish_backend = [&app] { shutdown_backend(app); };
  switch (options.mode) {
    case RunMode::Call:
      return run_call_mode(table, app, options.call_name, options.call_args);
    case RunMode::Stdio:
      return run_stdio_mode(table, app, std::cin, std::cout);
    case RunMode::Desktop:
      if (has_graphical_display()) {
#ifdef ONDALUME_DESKTOP_PROGRAM
        return run_desktop_shell(table, app, finish_backend);
#else
        return exec_desktop_program(argv);
#endif
      }
      [[fallthrough]];  // no display: the web shell
    case RunMode::Serve:
      return web::run_web_shell(table, app, options.port.value_or(0), finish_backend);
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << "ondalume: " << options.error() << "\n";
    return 2;
  }
  AppContext app;
  if (options.value().endpoints_file) {
    auto endpoints = load_endpoints_file(*options.value().endpoints_file, app.endpoints);
    if (!endpoints) {
      std::cerr << "ondalume: " << endpoints.error() << "\n";
      return 2;
    }
    app.endpoints = endpoints.value();
  }
  const CommandTable table = build_command_table();
  const int code = run_mode(options.value(), table, app, argv);
  // Whichever mode ran, what the backend still has running (a recording) ends cleanly here.
  shutdown_backend(app);
  return code;
}
