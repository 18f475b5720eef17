#pragma once
// The page's `updater` and `restart` members, shared by both shells. The updater is two
// asynchronous commands the shells add to their command table, so the dispatcher runs the
// blocking updater off the shell's loop thread: `check_update` answers null or
// {version, body?, date?}, `install_update` emits each download event as "update-progress"
// ({"event":"Started"|"Progress"|"Finished","data":...}) and answers null when installed.
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bridge/command_table.hpp"
#include "context/app_context.hpp"
#include "core/result.hpp"
#include "update/updater.hpp"

namespace ondalume {

// The install's refusal while a recording runs; the page shows it as it is.
inline constexpr const char* kFinishRecordingFirst =
    "Finalize a grava\u00e7\u00e3o antes de atualizar.";

// What the program finishes before an update's restart replaces it (a recording in progress):
// the program's own shutdown, which the shells do not know.
using BeforeRestart = std::function<void()>;

class UpdateBridge {
 public:
  // The shipped updater: the configured manifest, the publisher's key and this program's
  // executable, read now, before any update can replace the file.
  UpdateBridge(AppContext& app, BeforeRestart before_restart);
  // An updater with other settings (the tests' own key and program copy).
  UpdateBridge(AppContext& app, update::UpdaterSettings settings, BeforeRestart before_restart);
  UpdateBridge(const UpdateBridge&) = delete;
  UpdateBridge& operator=(const UpdateBridge&) = delete;

  // `check_update` (`timeoutMs`: the page's value in ms) and `install_update`. They refer to
  // this object: its dispatcher must finish before it ends.
  std::vector<Command> commands();

  // A copy the system's package manager installed never updates itself: the page says so
  // instead of offering updates, and the commands above fail.
  bool updates_from_system() const { return updates_from_system_; }

  // Runs the "before restart" work and replaces this process by the program file, which may
  // now be the new version. Returns only on failure, with its text.
  std::string restart();

 private:
  Reply check(const Args& args);
  Reply download_and_install();

  AppContext& app_;
  BeforeRestart before_restart_;
  std::optional<update::Updater> updater_;
  std::string unavailable_;  // why there is no updater, when there is none
  bool updates_from_system_ = false;
};

// The page's timeout for a check: a positive number of milliseconds, else the default.
std::chrono::milliseconds check_timeout_from(const nlohmann::json& value);

}  // namespace ondalume
