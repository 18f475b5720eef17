#include "bridge/events.hpp"

#include <utility>

namespace ondalume {

EventRoute::Attachment::Attachment(Attachment&& other) noexcept
    : route_(std::exchange(other.route_, nullptr)), previous_(other.previous_) {}

EventRoute::Attachment::~Attachment() {
  if (!route_) return;
  std::lock_guard lock(route_->mutex_);
  route_->sink_ = previous_;
}

EventRoute::Attachment EventRoute::attach(EventSink& sink) {
  std::lock_guard lock(mutex_);
  return Attachment(this, std::exchange(sink_, &sink));
}

bool EventRoute::attached() const {
  std::lock_guard lock(mutex_);
  return sink_ != nullptr;
}

Status EventRoute::emit(const std::string& event, const std::optional<std::string>& target,
                        const OrderedJson& payload) {
  std::lock_guard lock(mutex_);
  return sink_ ? sink_->emit(event, target, payload) : done();
}

}  // namespace ondalume
