#include "bridge/call_protocol.hpp"

#include "bridge/call_json.hpp"

namespace ondalume {

namespace {

// Each member's name as a JSON key, then its value: the text keeps the order written here.
template <class Json>
std::string member(const char* name, const Json& value) {
  return std::string("\"") + name + "\":" + to_json_text(value);
}

}  // namespace

nlohmann::json id_of(const nlohmann::json& message) {
  return message.is_object() ? message.value("id", nlohmann::json(nullptr))
                             : nlohmann::json(nullptr);
}

Result<CallRequest> read_call(const nlohmann::json& message) {
  if (!message.is_object()) return fail(bad_request::kNotAnObject);
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return fail(bad_request::kNoCommand);
  CallRequest call;
  if (auto id = message.find("id"); id != message.end()) call.id = *id;
  call.cmd = cmd->get<std::string>();
  call.args = message.value("args", nlohmann::json::object());
  return call;
}

std::string answer_text(const std::optional<nlohmann::json>& id, const Reply& reply) {
  std::string text = "{";
  if (id) text += member("id", *id) + ",";
  text += reply.ok ? member("ok", reply.value) : member("err", OrderedJson(reply.error));
  return text + "}";
}

std::string event_text(const std::string& event, const std::optional<std::string>& target,
                       const OrderedJson& payload) {
  return "{" + member("event", OrderedJson(event)) + "," +
         member("target", target ? OrderedJson(*target) : OrderedJson(nullptr)) + "," +
         member("payload", payload) + "}";
}

OrderedJson event_value(const std::string& event, const OrderedJson& payload,
                        std::optional<std::uint64_t> number) {
  OrderedJson value = OrderedJson::object();
  if (number) value["id"] = *number;
  value["event"] = event;
  value["payload"] = payload;
  return value;
}

Result<CallRequest> read_call_text(std::string_view text, nlohmann::json& id) {
  id = nullptr;
  auto parsed = parse_call_json(text);
  if (!parsed) return fail(bad_request::kTooDeep);
  id = id_of(*parsed);
  return read_call(*parsed);
}

}  // namespace ondalume
