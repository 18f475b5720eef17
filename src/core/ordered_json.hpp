#pragma once
// JSON the backend writes: command results, event payloads, the page's settings. Its members
// stay in the order a record is built, the order its fields are documented in, where
// nlohmann::json would sort them by name.
//
// JSON the backend reads from outside stays nlohmann::json: an ordered object finds a key by
// walking its members, so reading a large object into one takes time that grows with the
// square of its size.
#include <nlohmann/json.hpp>

namespace ondalume {

using OrderedJson = nlohmann::ordered_json;

}  // namespace ondalume
