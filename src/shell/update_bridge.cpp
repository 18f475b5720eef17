#include "shell/update_bridge.hpp"

#include <algorithm>

#include "app/shutdown.hpp"
#include "core/build_settings.hpp"
#include "update/install.hpp"
#include "update/messages.hpp"

namespace ondalume {

namespace {

constexpr std::chrono::milliseconds kLongestCheck{120000};


}  // namespace

std::chrono::milliseconds check_timeout_from(const nlohmann::json& value) {
  if (!value.is_number() || !(value.get<double>() >= 1)) return update::kCheckTimeout;
  const double ms = value.get<double>();
  if (ms >= static_cast<double>(kLongestCheck.count())) return kLongestCheck;
  return std::chrono::milliseconds(static_cast<long long>(ms));
}

UpdateBridge::UpdateBridge(AppContext& app) : app_(app) {
  auto executable = update::current_executable();
  if (!executable) {
    unavailable_ = executable.error();
    return;
  }
  if (update::updated_by_system(executable.value())) {
    unavailable_ = update::messages::kUpdatedBySystem;
    updates_from_system_ = true;
    return;
  }
  updater_.emplace(update::UpdaterSettings{.manifest_address = app.endpoints.update,
                                           .public_key = build_settings::kUpdaterPublicKey,
                                           .executable = executable.value()});
}

UpdateBridge::UpdateBridge(AppContext& app, update::UpdaterSettings settings) : app_(app) {
  updater_.emplace(std::move(settings));
}

UpdateBridge::~UpdateBridge() {
  std::list<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& worker : workers) worker.join();
}

void UpdateBridge::run(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  // A thread keeps its stack until joined: the finished ones are joined as the next starts.
  for (const auto id : finished_) {
    auto done = std::find_if(workers_.begin(), workers_.end(),
                             [id](const std::thread& worker) { return worker.get_id() == id; });
    done->join();
    workers_.erase(done);
  }
  finished_.clear();
  workers_.emplace_back([this, work = std::move(work)] {
    work();
    std::lock_guard lock(mutex_);
    finished_.push_back(std::this_thread::get_id());
  });
}

void UpdateBridge::check(const nlohmann::json& timeout, Answer answer) {
  if (!updater_) return answer(Reply::failure(unavailable_));
  const auto limit = check_timeout_from(timeout);
  run([this, limit, answer = std::move(answer)] {
    auto offer = updater_->check(limit);
    if (!offer) return answer(Reply::failure(offer.error()));
    answer(Reply::success(offer.value() ? nlohmann::json(*offer.value()) : nlohmann::json(nullptr)));
  });
}

void UpdateBridge::download_and_install(EventSink on_event, Answer answer) {
  if (!updater_) return answer(Reply::failure(unavailable_));
  // An install ends in a restart, which would cut the recording in progress.
  if (is_recording(app_.recorder)) return answer(Reply::failure(kFinishRecordingFirst));
  run([this, on_event = std::move(on_event), answer = std::move(answer)] {
    auto installed = updater_->download_and_install(
        [&on_event](const update::DownloadEvent& event) { on_event(nlohmann::json(event)); });
    answer(installed ? Reply::success(nullptr) : Reply::failure(installed.error()));
  });
}

std::string UpdateBridge::restart() {
  if (!updater_) return unavailable_;
  shutdown_backend(app_);
  auto restarted = update::restart_program(updater_->executable());
  return restarted ? std::string() : restarted.error();
}

}  // namespace ondalume
