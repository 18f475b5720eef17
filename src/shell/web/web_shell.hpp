#pragma once
// The loopback web shell (`ondalume --serve`): serves the embedded UI on 127.0.0.1 with the
// bridge object, carries the page's command calls to the command table, the backend's events
// to the pages that listen, and the local files the asset scope granted. Pages opened with
// "?mini=1" are the window "mini", any other page the window "main".
#include <memory>
#include <string>

#include "bridge/command_table.hpp"
#include "context/app_context.hpp"
#include "core/result.hpp"
#include "shell/update_bridge.hpp"
#include "update/updater.hpp"

namespace ondalume::web {

class WebShell {
 public:
  // While the shell exists the backend's events go to its pages. An update's restart runs
  // `before_restart` first.
  WebShell(const CommandTable& table, AppContext& app, BeforeRestart before_restart);
  // The same with an updater of other settings instead of the shipped one (for tests).
  WebShell(const CommandTable& table, AppContext& app, update::UpdaterSettings updater,
           BeforeRestart before_restart);
  ~WebShell();
  WebShell(const WebShell&) = delete;
  WebShell& operator=(const WebShell&) = delete;

  // Listens on 127.0.0.1:`port` (0 picks a free port).
  Status start(int port);
  int port() const;
  const std::string& secret() const;
  // The address to open: "http://127.0.0.1:PORT/?k=SECRET".
  std::string address() const;

  // Runs the request layer on the calling thread until quit() or a stop request
  // (quit_on_signal); the synchronous commands run on this thread, one at a time. The
  // connections are served from start() on, on threads of their own.
  void run();
  void quit();  // from any thread
  // Linux: the signal; Windows: Ctrl+C, Ctrl+Break, the console closing and the end of a
  // piped standard input, whatever the number.
  void quit_on_signal(int signal_number);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The whole `--serve` mode: prints the address as the only line on standard output and serves
// until SIGINT or SIGTERM (on Windows: Ctrl+C, the console closing, or the end of its input
// when the program that started it holds that through a pipe). Returns the exit code.
int run_web_shell(const CommandTable& table, AppContext& app, int port,
                  BeforeRestart before_restart);

}  // namespace ondalume::web
