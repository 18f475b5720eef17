#include "cli/call_mode.hpp"

#include <future>
#include <iostream>

#include "bridge/call_json.hpp"
#include "context/session.hpp"

namespace ondalume {

int run_call_mode(const CommandTable& table, AppContext& app, const std::string& name,
                  const std::string& args_text) {
  nlohmann::json args = parse_call_json(args_text).value_or(nlohmann::json::value_t::discarded);
  if (args.is_discarded()) {
    std::cout << to_json_text(OrderedJson("argumentos JSON invalidos: " + args_text)) << std::endl;
    return 1;
  }
  std::promise<Reply> answered;
  auto reply = answered.get_future();
  {
    // No window listens: the backend's events (a recording that ends by itself, later on) go
    // nowhere, now and after this returns.
    Session session(table, app, nullptr);
    session.dispatcher().call(name, args,
                              [&answered](Reply r) { answered.set_value(std::move(r)); });
    reply.wait();
  }
  Reply result = reply.get();
  std::cout << to_json_text(result.ok ? result.value : OrderedJson(result.error)) << std::endl;
  return result.ok ? 0 : 1;
}

}  // namespace ondalume
