/*
 * Puts the updater behind two page commands and a restart call. Construction either creates
 * `updater_` or records in `unavailable_` why there is none, and that text is what the commands
 * and restart then answer with. Failures travel as text, in a Reply for the commands and as the
 * returned string for restart.
 */
#include "shell/update_bridge.hpp"

#include "core/build_settings.hpp"
#include "shell/page_bridge_object.hpp"
#include "update/install.hpp"
#include "update/messages.hpp"

namespace ondalume {

namespace {

constexpr std::chrono::milliseconds kLongestCheck{120000};

}  // namespace

std::chrono::milliseconds check_timeout_from(const nlohmann::json& value) {
  // Negating >= rather than writing < 1 also sends NaN to the default, since NaN fails every
  // comparison.
  if (!value.is_number() || !(value.get<double>() >= 1)) return update::kCheckTimeout;
  const double ms = value.get<double>();
  // Capped while still a double, because casting one too large for long long is undefined. So
  // 300000 gives 120000, and 2500.7 is cut to 2500 below.
  if (ms >= static_cast<double>(kLongestCheck.count())) return kLongestCheck;
  return std::chrono::milliseconds(static_cast<long long>(ms));
}

UpdateBridge::UpdateBridge(AppContext& app, BeforeRestart before_restart)
    : app_(app), before_restart_(std::move(before_restart)) {
  auto executable = update::current_executable();
  if (!executable) {
    unavailable_ = executable.error();
    return;
  }
  // Decided before an updater exists, so a system-managed copy never gets one and each command
  // fails with this message.
  if (update::updated_by_system(executable.value())) {
    unavailable_ = update::messages::kUpdatedBySystem;
    updates_from_system_ = true;
    return;
  }
  updater_.emplace(update::UpdaterSettings{.manifest_address = app.endpoints.update,
                                           .public_key = build_settings::kUpdaterPublicKey,
                                           .executable = executable.value()});
  updater_->remove_installed_downloads();
}

UpdateBridge::UpdateBridge(AppContext& app, update::UpdaterSettings settings,
                           BeforeRestart before_restart)
    : app_(app), before_restart_(std::move(before_restart)) {
  // Takes the settings as given, with no executable lookup or system-package test, so this path
  // always has an updater.
  updater_.emplace(std::move(settings));
}

std::vector<Command> UpdateBridge::commands() {
  return {
      {"check_update",
       CommandMode::Async,
       {optional("timeoutMs", ArgType::Number)},
       [this](AppContext&, const Args& args) { return check(args); }},
      {"install_update",
       CommandMode::Async,
       {},
       [this](AppContext&, const Args&) { return download_and_install(); }},
  };
}

Reply UpdateBridge::check(const Args& args) {
  const auto timeout = args.optional_number("timeoutMs");
  if (!updater_) return Reply::failure(unavailable_);
  // An absent timeout is passed on as JSON null, which check_timeout_from turns into the default.
  auto offer =
      updater_->check(check_timeout_from(timeout ? nlohmann::json(*timeout) : nlohmann::json()));
  if (!offer) return Reply::failure(offer.error());
  // Two layers: `offer` tells whether the check worked, its value whether there is an update. No
  // update is a success with null.
  return Reply::success(offer.value() ? OrderedJson(*offer.value()) : OrderedJson(nullptr));
}

Reply UpdateBridge::download_and_install() {
  if (!updater_) return Reply::failure(unavailable_);
  // An install ends in a restart, which would cut the recording in progress.
  if (is_recording(app_.recorder)) return Reply::failure(kFinishRecordingFirst);
  auto installed = updater_->download_and_install([this](const update::DownloadEvent& event) {
    (void)app_.events.emit(kUpdateProgressEvent, std::nullopt, OrderedJson(event));
  });
  return installed ? Reply::success(nullptr) : Reply::failure(installed.error());
}

std::string UpdateBridge::restart() {
  if (!updater_) return unavailable_;
  auto restarted = updater_->restart(before_restart_);
  return restarted ? std::string() : restarted.error();
}

}  // namespace ondalume
