#include "update/updater.hpp"

#include <algorithm>

#include "update/messages.hpp"
#include "update/minisign.hpp"
#include "update/version.hpp"

namespace ondalume::update {

Updater::Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

Result<std::optional<UpdateOffer>> Updater::check(std::chrono::milliseconds timeout) {
  auto current = parse_version(settings_.current_version);
  if (!current) return fail(messages::kBadCurrentVersion + settings_.current_version);

  FetchOptions options;
  options.timeouts.overall = timeout;
  options.timeouts.connect = std::min(options.timeouts.connect, timeout);
  auto body = fetch(settings_.manifest_address, options);
  if (!body) return fail(messages::kManifestFetchFailed + body.error());
  auto offer = read_manifest(body.value(), *current);
  if (!offer) return offer;

  std::lock_guard lock(mutex_);
  offer_ = offer.value();
  return offer;
}

Status Updater::download_and_install(const std::function<void(const DownloadEvent&)>& on_event) {
  if (installing_.exchange(true)) return fail(messages::kAlreadyInstalling);
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = false; }
  } release{installing_};

  std::optional<UpdateOffer> offer;
  {
    std::lock_guard lock(mutex_);
    offer = offer_;
  }
  if (!offer) return fail(messages::kNothingToInstall);

  auto emit = [&](DownloadEvent event) {
    if (on_event) on_event(event);
  };
  FetchProgress progress;
  progress.on_start = [&](std::optional<uint64_t> total) {
    emit({DownloadEvent::Kind::started, total, 0});
  };
  progress.on_chunk = [&](uint64_t chunk) {
    emit({DownloadEvent::Kind::progress, std::nullopt, chunk});
  };
  auto package = fetch(offer->url, settings_.package_fetch, progress);
  if (!package) return fail(messages::kDownloadFailed + package.error());
  emit({DownloadEvent::Kind::finished, std::nullopt, 0});

  if (auto verified = verify_minisign(package.value(), settings_.public_key, offer->signature);
      !verified) {
    return verified;
  }
  return install_verified(*offer, package.value());
}

void to_json(OrderedJson& out, const UpdateOffer& offer) {
  out = {{"version", offer.version}};
  if (offer.notes) out["body"] = *offer.notes;
  if (offer.pub_date) out["date"] = *offer.pub_date;
}

void to_json(OrderedJson& out, const DownloadEvent& event) {
  switch (event.kind) {
    case DownloadEvent::Kind::started:
      out = {{"event", "Started"},
             {"data",
              {{"contentLength",
                event.content_length ? OrderedJson(*event.content_length) : nullptr}}}};
      break;
    case DownloadEvent::Kind::progress:
      out = {{"event", "Progress"}, {"data", {{"chunkLength", event.chunk_length}}}};
      break;
    case DownloadEvent::Kind::finished:
      out = {{"event", "Finished"}};
      break;
  }
}

}  // namespace ondalume::update
