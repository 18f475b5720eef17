#pragma once
// What the bridge hands to command bodies besides their JSON arguments: the services the
// shell provides (events, endpoints) and the backend's shared state.
#include "bridge/events.hpp"
#include "core/asset_scope.hpp"
#include "core/endpoints.hpp"

namespace ondalume {

struct AppContext {
  Endpoints endpoints = default_endpoints();
  EventSink* events = nullptr;
  AssetScope assets;  // local files the page may load
};

}  // namespace ondalume
