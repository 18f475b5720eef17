#include "bridge/page_requests.hpp"

#include "bridge/call_json.hpp"
#include "bridge/call_protocol.hpp"

namespace ondalume {

namespace {

PageAnswer refused(const char* text) {
  return PageAnswer{Reply::failure(text), true};
}

std::optional<PageRequest> kind_named(const std::string& name) {
  if (name == "invoke") return PageRequest::Invoke;
  if (name == "emit") return PageRequest::Emit;
  if (name == "events") return PageRequest::Events;
  if (name == "restart") return PageRequest::Restart;
  return std::nullopt;
}

bool is_window(const std::string& label) {
  return label == "main" || label == "mini";
}

}  // namespace

PageRequests::PageRequests(Services services) : services_(std::move(services)) {}

void PageRequests::handle(const std::string& label, PageRequest kind, std::string_view body,
                          PageAnswerFn answer) {
  if (kind == PageRequest::Emit) return emit(body, answer);
  if (kind == PageRequest::Restart)
    return answer(PageAnswer{Reply::failure(services_.restart()), false});
  auto message = parse_call_json(body);
  if (!message) return answer(refused(bad_request::kTooDeep));
  if (kind == PageRequest::Invoke) return invoke(*message, std::move(answer));
  events(label, *message, answer);
}

void PageRequests::handle_message(const std::string& label, std::string_view text,
                                  const PageAnswerFn& answer, const OtherKinds& other) {
  auto message = parse_call_json(text);
  if (!message) return answer(refused(bad_request::kTooDeep));
  auto named = message->is_object() ? message->find("kind") : message->end();
  if (named == message->end() || !named->is_string())
    return answer(refused(bad_request::kUnknownKind));
  const std::string& name = named->get_ref<const std::string&>();
  if (auto kind = kind_named(name)) {
    if (*kind == PageRequest::Invoke) return invoke(*message, answer);
    if (*kind == PageRequest::Events) return events(label, *message, answer);
    return handle(label, *kind, text, answer);
  }
  if (!other || !other(name, *message, answer)) answer(refused(bad_request::kUnknownKind));
}

void PageRequests::invoke(const nlohmann::json& message, PageAnswerFn answer) {
  auto call = read_call(message);
  if (!call) return answer(refused(call.error().c_str()));
  // The reply may come from a task thread; the answer goes back on the loop. Nothing here
  // refers to this object, which may be gone by then.
  services_.dispatcher.call(
      call.value().cmd, call.value().args,
      [on_loop = services_.on_loop, answer = std::move(answer)](Reply reply) {
        on_loop([answer, reply = std::move(reply)] { answer(PageAnswer{reply, false}); });
      });
}

// The payload is passed on in the page's own member order, so the body is read as ordered JSON.
void PageRequests::emit(std::string_view body, const PageAnswerFn& answer) {
  auto parsed = parse_relayed_json(body);
  if (!parsed)  // only a refused text is read twice, to say which bound it crossed
    return answer(refused(parse_call_json(body) ? bad_request::kTooWide : bad_request::kTooDeep));
  const OrderedJson& message = *parsed;
  auto text = [&message](const char* key) {
    auto it = message.is_object() ? message.find(key) : message.end();
    return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const std::string target = text("target"), event = text("event");
  if (!is_window(target) || event.empty()) return answer(refused(bad_request::kBadEmit));
  const OrderedJson payload = message.value("payload", OrderedJson(nullptr));
  if (services_.observe_emit) services_.observe_emit(event, payload);
  services_.events.deliver(event, target, payload);
  answer(PageAnswer{Reply::success(nullptr), false});
}

void PageRequests::events(const std::string& label, const nlohmann::json& message,
                          const PageAnswerFn& answer) {
  auto after = message.is_object() ? message.find("after") : message.end();
  if (after == message.end() || !after->is_number_unsigned())
    return answer(refused(bad_request::kBadAfter));
  services_.events.take(label, after->get<std::uint64_t>(), [answer](Reply reply) {
    const bool unknown_window = !reply.ok;
    answer(PageAnswer{std::move(reply), unknown_window});
  });
}

}  // namespace ondalume
