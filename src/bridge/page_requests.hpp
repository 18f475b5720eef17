#pragma once
// The one request layer between the pages and the backend. A shell's transport (the web shell's
// HTTP requests, the desktop's IPC scheme) only carries a request's bytes here and this layer's
// answer back: calling a command, passing an event to the other window, asking for events and
// restarting after an update are read, checked, run and answered here, with one set of rules
// and one wording for a bad request (bridge/call_protocol.hpp).
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/dispatcher.hpp"
#include "bridge/page_events.hpp"

namespace ondalume {

enum class PageRequest { Invoke, Emit, Events, Restart };

// What a request gets: the reply, and whether the request itself was bad (a transport with
// statuses of its own answers those apart, HTTP with 400).
struct PageAnswer {
  Reply reply;
  bool refused = false;
};
using PageAnswerFn = std::function<void(const PageAnswer&)>;

class PageRequests {
 public:
  struct Services {
    Dispatcher& dispatcher;
    PageEvents& events;
    RunOnLoop on_loop;
    // Replaces the program by its file, which may now be the new version; returns only on
    // failure, with its text.
    std::function<std::string()> restart;
    // Sees each event a page sends the other window, before it is delivered (optional).
    std::function<void(const std::string& event, const OrderedJson& payload)> observe_emit;
  };

  explicit PageRequests(Services services);

  // A request of a known kind from a page of window `label`, its body as the page sent it.
  // Answered exactly once, on the loop thread: at once, or when its command has finished.
  //   Invoke  {"cmd":NAME,"args":{...}}          -> the command's reply
  //   Emit    {"target":"main"|"mini","event":NAME,"payload":...}  -> null
  //   Events  {"after":N}                        -> see PageEvents::take
  //   Restart {}                                 -> only when the restart failed, its text
  void handle(const std::string& label, PageRequest kind, std::string_view body,
              PageAnswerFn answer);

  // A request whose body names its kind ("kind":"invoke"|"emit"|"events"|"restart"). Other
  // kinds go to `other`, which returns false when it does not know them either.
  using OtherKinds = std::function<bool(const std::string& kind, const nlohmann::json& message,
                                        const PageAnswerFn& answer)>;
  void handle_message(const std::string& label, std::string_view text, const PageAnswerFn& answer,
                      const OtherKinds& other);

 private:
  void invoke(const nlohmann::json& message, PageAnswerFn answer);
  void emit(std::string_view body, const PageAnswerFn& answer);
  void events(const std::string& label, const nlohmann::json& message, const PageAnswerFn& answer);

  Services services_;
};

}  // namespace ondalume
