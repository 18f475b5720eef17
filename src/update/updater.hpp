#pragma once
// The updater service behind the bridge's `updater` member: checks the configured manifest,
// then downloads the offered release and verifies its signature. On Linux the release is a
// package whose programs take the place of the installed ones; on Windows it is the installer,
// which the restart runs (update/installer.hpp). Nothing downloaded is written next to the
// programs, let alone run, before its signature has been verified.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/build_settings.hpp"
#include "core/ordered_json.hpp"
#include "core/result.hpp"
#include "update/fetch.hpp"
#include "update/manifest.hpp"

namespace ondalume::update {

inline constexpr std::chrono::milliseconds kCheckTimeout{5000};

struct UpdaterSettings {
  std::string manifest_address;      // the configured update address, never one from the page
  std::string public_key;            // Base64 of the publisher's minisign public-key file
  std::filesystem::path executable;  // this program; a package replaces it and its twins beside it
  std::string current_version = build_settings::kVersion;
  FetchOptions package_fetch{.timeouts = {std::chrono::seconds(8), std::chrono::minutes(15)},
                             .max_bytes = 512ull << 20,
                             .follow_redirects = true};
};

// Download progress, in the order: one started, one progress per chunk, one finished.
struct DownloadEvent {
  enum class Kind { started, progress, finished };
  Kind kind;
  std::optional<uint64_t> content_length;  // started: the announced size, when known
  uint64_t chunk_length = 0;               // progress: bytes in this chunk
};

class Updater {
 public:
  explicit Updater(UpdaterSettings settings);

  // Nothing when no newer version is offered. A newer offer is kept for
  // `download_and_install`; a check that finds none forgets the previous offer.
  Result<std::optional<UpdateOffer>> check(std::chrono::milliseconds timeout = kCheckTimeout);

  // Installs the offer of the last check (on Windows: saves its installer for the restart).
  // `on_event` runs on the calling thread. One installation at a time; a second call meanwhile
  // fails at once.
  Status download_and_install(const std::function<void(const DownloadEvent&)>& on_event);

  // Hands over to the installed version, running `finish` (the program's own shutdown) first:
  // on Linux this process becomes the replaced program file; on Windows the saved installer
  // starts and this process ends. Returns only on failure, and fails before `finish` runs
  // when the installer cannot start, so the program goes on as it was.
  Status restart(const std::function<void()>& finish);

  // Removes what an update that is now installed left behind: on Windows the installer it
  // downloaded (the package's programs on Linux leave nothing). The shells call it at start.
  void remove_installed_downloads();

 private:
  // The system's part: what a verified release becomes (update/updater_posix.cpp, _win.cpp).
  Status install_verified(const UpdateOffer& offer, const std::string& release);

  UpdaterSettings settings_;
  std::mutex mutex_;
  std::optional<UpdateOffer> offer_;
  std::optional<std::filesystem::path> installer_;  // Windows: saved for the restart
  std::atomic<bool> installing_{false};
  std::jthread leftovers_;  // Windows: removes an installed update's installer once it is free
};

// The shapes the UI expects: {version, body?, date?} for an offer, and
// {event: "Started"|"Progress"|"Finished", data} for download events.
void to_json(OrderedJson& out, const UpdateOffer& offer);
void to_json(OrderedJson& out, const DownloadEvent& event);

}  // namespace ondalume::update
