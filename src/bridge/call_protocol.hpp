#pragma once
// The one call protocol every transport speaks (`--stdio` lines, the web shell's requests, the
// desktop's script messages): a call is {"id":N,"cmd":"NAME","args":{...}}, its answer
// {"id":N,"ok":RESULT} or {"id":N,"err":"TEXT"}, an event {"event":..,"target":..,"payload":..}.
// Members are written in that order, as the lines are documented. A transport that carries one
// call per exchange (an HTTP request, a script message with its own reply) sends no id and gets
// none back.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "bridge/reply.hpp"
#include "core/ordered_json.hpp"
#include "core/result.hpp"

namespace ondalume {

namespace call_errors {
inline constexpr const char* kNotAnObject = "chamada invalida: esperado um objeto JSON";
inline constexpr const char* kNoCommand = "chamada invalida: falta o campo cmd";
}  // namespace call_errors

struct CallRequest {
  std::optional<nlohmann::json> id;  // absent when the message had none
  std::string cmd;
  nlohmann::json args;  // an object when the call gave none
};

// The call a parsed message carries. On failure the error text, and `id_of` tells which id to
// answer it with.
Result<CallRequest> read_call(const nlohmann::json& message);
// The message's id, null when it has none (an answer to a line that is not a call).
nlohmann::json id_of(const nlohmann::json& message);

// Compact JSON texts; bytes that are not valid UTF-8 become U+FFFD instead of failing.
std::string answer_text(const std::optional<nlohmann::json>& id, const Reply& reply);
std::string event_text(const std::string& event, const std::optional<std::string>& target,
                       const OrderedJson& payload);
// An event on a channel of one window's own, which needs no target: {"event":..,"payload":..}.
std::string window_event_text(const std::string& event, const OrderedJson& payload);

}  // namespace ondalume
