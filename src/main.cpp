// Entry point: picks the shell from the command line. The same source builds `ondalume`
// and the desktop program `ondalume-desktop`, which alone links the GTK/WebKit shell.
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

int main(int argc, char** argv) {
  using namespace ondalume;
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
  switch (options.value().mode) {
    case RunMode::Call:
      return run_call_mode(table, app, options.value().call_name, options.value().call_args);
    case RunMode::Stdio:
      return run_stdio_mode(table, app, std::cin, std::cout);
    case RunMode::Desktop:
      if (has_graphical_display()) {
#ifdef ONDALUME_DESKTOP_PROGRAM
        return run_desktop_shell(table, app);
#else
        return exec_desktop_program(argv);
#endif
      }
      [[fallthrough]];  // no display: the web shell
    case RunMode::Serve: {
      const int code = web::run_web_shell(table, app, options.value().port.value_or(0));
      shutdown_backend(app);
      return code;
    }
  }
  return 2;
}
