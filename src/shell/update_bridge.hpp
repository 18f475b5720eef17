#pragma once
// The page's `updater` and `restart` members, shared by both shells: runs the blocking updater
// off the shell's loop thread and turns its answers and download events into the JSON the
// page expects. The shells only carry the texts to and from the page.
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_context.hpp"
#include "bridge/reply.hpp"
#include "core/result.hpp"
#include "update/updater.hpp"

namespace ondalume {

// The install's refusal while a recording runs; the page shows it as it is.
inline constexpr const char* kFinishRecordingFirst = "Finalize a grava\u00e7\u00e3o antes de atualizar.";

class UpdateBridge {
 public:
  using Answer = std::function<void(Reply)>;
  using EventSink = std::function<void(const nlohmann::json& event)>;

  // The shipped updater: the configured manifest, the publisher's key and this program's
  // executable, read now, before any update can replace the file.
  explicit UpdateBridge(AppContext& app);
  // An updater with other settings (the tests' own key and program copy).
  UpdateBridge(AppContext& app, update::UpdaterSettings settings);
  ~UpdateBridge();  // waits for the work in flight
  UpdateBridge(const UpdateBridge&) = delete;
  UpdateBridge& operator=(const UpdateBridge&) = delete;

  // Both answer (and send events) on a thread of their own; the shell moves them to its loop.
  // `check` answers null or {version, body?, date?}; `timeout` is the page's value in ms.
  void check(const nlohmann::json& timeout, Answer answer);
  // Events {"event":"Started"|"Progress"|"Finished","data":...}, then the answer.
  void download_and_install(EventSink on_event, Answer answer);

  // A copy the system's package manager installed never updates itself: the page says so
  // instead of offering updates, and the calls above fail.
  bool updates_from_system() const { return updates_from_system_; }

  // Finishes the backend (a recording in progress) and replaces this process by the program
  // file, which may now be the new version. Returns only on failure, with its text.
  std::string restart();

 private:
  void run(std::function<void()> work);

  AppContext& app_;
  std::optional<update::Updater> updater_;
  std::string unavailable_;  // why there is no updater, when there is none
  bool updates_from_system_ = false;
  std::mutex mutex_;
  std::list<std::thread> workers_;
  std::vector<std::thread::id> finished_;  // workers done with their work, not yet joined
};

// The page's timeout for a check: a positive number of milliseconds, else the default.
std::chrono::milliseconds check_timeout_from(const nlohmann::json& value);

}  // namespace ondalume
