// Entry point: picks the shell from the command line and, once it returns, finishes the
// backend. The same source builds `ondalume` (the command-line modes), `ondalume-web` (adds the
// web shell) and `ondalume-desktop` (adds the GTK/WebKit shell); a program hands a shell it
// does not hold to the program that does. On Windows `ondalume.exe` holds the desktop host
// (Win32 and WebView2) itself.
#include <iostream>

#include "app/commands.hpp"
#include "app/shutdown.hpp"
#include "cli/call_mode.hpp"
#include "cli/options.hpp"
#include "cli/shell_programs.hpp"
#include "cli/stdio_mode.hpp"
#include "platform/display.hpp"
#include "platform/program.hpp"
#ifdef ONDALUME_WEB_SHELL
#include "shell/web/web_shell.hpp"
#endif
#ifdef ONDALUME_DESKTOP_PROGRAM
#include "shell/desktop/desktop_shell.hpp"
#endif
#ifdef ONDALUME_WINDOWS_HOST
#include "shell/windows/windows_host.hpp"
#endif

using namespace ondalume;

namespace {

struct Launch {
  const Options& options;
  const CommandTable& table;
  AppContext& app;
  char** argv;
};

#if defined(ONDALUME_WEB_SHELL) || defined(ONDALUME_WINDOWS_HOST)
// An update's restart replaces the program: it finishes the backend first, as an exit does.
BeforeRestart finish_backend(AppContext& app) {
  return [&app] { shutdown_backend(app); };
}
#endif

int run_desktop(const Launch& launch) {
#if defined(ONDALUME_WINDOWS_HOST)
  return run_windows_host(launch.table, launch.app, finish_backend(launch.app));
#elif defined(ONDALUME_DESKTOP_PROGRAM)
  return run_desktop_shell(launch.table, launch.app, finish_backend(launch.app));
#else
  return exec_shell_program(kDesktopProgramName, launch.argv);
#endif
}

int run_web(const Launch& launch) {
#ifdef ONDALUME_WEB_SHELL
  return web::run_web_shell(launch.table, launch.app, launch.options.port.value_or(0),
                            finish_backend(launch.app));
#else
  return exec_shell_program(kWebProgramName, launch.argv);
#endif
}

int run_mode(const Launch& launch) {
  switch (launch.options.mode) {
    case RunMode::Call:
      return run_call_mode(launch.table, launch.app, launch.options.call_name,
                           launch.options.call_args);
    case RunMode::Stdio:
      return run_stdio_mode(launch.table, launch.app, std::cin, std::cout);
    case RunMode::Desktop:
      if (has_graphical_display()) return run_desktop(launch);
      [[fallthrough]];  // no display: the web shell
    case RunMode::Serve:
      return run_web(launch);
  }
  return 2;
}

}  // namespace

int main(int argc, char** system_argv) {
  // From here on every argument is UTF-8 and the standard streams carry bytes as written
  // (`--stdio` lines end in LF on every system).
  std::vector<std::string> arguments = utf8_arguments(argc, system_argv);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  use_binary_standard_streams();
  auto options = parse_options(static_cast<int>(arguments.size()), argv.data());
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
  const int code = run_mode(Launch{options.value(), table, app, argv.data()});
  // Whichever mode ran, what the backend still has running (a recording) ends cleanly here.
  shutdown_backend(app);
  return code;
}
