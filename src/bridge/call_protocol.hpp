#pragma once
// The one call protocol every transport speaks (`--stdio` lines, the web shell's requests, the
// desktop's script messages): a call is {"id":N,"cmd":"NAME","args":{...}}, its answer
// {"id":N,"ok":RESULT} or {"id":N,"err":"TEXT"}, an event {"event":..,"target":..,"payload":..}.
// Members are written in that order, as the lines are documented. A transport that carries one
// call per exchange (an HTTP request, a script message with its own reply) sends no id and gets
// none back.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/reply.hpp"
#include "core/ordered_json.hpp"
#include "core/result.hpp"

namespace ondalume {

// A request the protocol cannot take, whichever transport carried it, is answered with one of
// these texts.
namespace bad_request {
inline constexpr const char* kNotAnObject = "pedido inválido: esperado um objeto JSON";
inline constexpr const char* kNoCommand = "pedido inválido: falta o campo cmd";
inline constexpr const char* kTooDeep = "pedido inválido: JSON aninhado demais";
inline constexpr const char* kTooWide = "pedido inválido: objeto JSON com membros demais";
inline constexpr const char* kBadEmit = "pedido inválido: esperado target (main ou mini) e event";
inline constexpr const char* kBadAfter =
    "pedido inválido: esperado after (número do último evento)";
inline constexpr const char* kUnknownKind = "pedido inválido: tipo de pedido desconhecido";
inline constexpr const char* kUnknownWindow = "pedido inválido: janela desconhecida";
}  // namespace bad_request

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

// Reads a call's text: the call, or the error text to answer it with (and, in `id`, the id to
// answer with: the message's, else null).
Result<CallRequest> read_call_text(std::string_view text, nlohmann::json& id);

// Compact JSON texts; bytes that are not valid UTF-8 become U+FFFD instead of failing.
std::string answer_text(const std::optional<nlohmann::json>& id, const Reply& reply);
// An event as a window receives it: {"event":..,"payload":..}; with `number`, the window's
// count of events so far, {"id":N,"event":..,"payload":..}. With `target`, as the lines of
// `--stdio` carry it: {"event":..,"target":..,"payload":..}.
OrderedJson event_value(const std::string& event, const OrderedJson& payload,
                        std::optional<std::uint64_t> number = std::nullopt);
std::string event_text(const std::string& event, const std::optional<std::string>& target,
                       const OrderedJson& payload);

}  // namespace ondalume
