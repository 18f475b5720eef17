#include "shell/desktop/bridge_script.hpp"

#include "shell/embedded/config.hpp"
#include "shell/message_transport.hpp"
#include "shell/page_bridge_object.hpp"

namespace ondalume::desktop {

namespace {

// Every message carries `kind` and goes as a POST to the IPC scheme's address; the shell answers
// with a JSON text {"ok":...} or {"err":"..."} and `send` turns "err" into a rejection with
// exactly that text. Plain HTTP text both ways keeps JavaScript values out of the shell, whose
// process then never starts a JavaScript engine of its own. `fetch` is taken before the page's
// scripts run, so whatever they wrap around it for their own requests stays out.
// A request for events can be lost unanswered (WebKit's network process ended, and WebKit
// starts a new one for the next request), so the page gives up waiting after a while and asks
// again at once.
constexpr const char* kSending = R"JS(  const post = window.fetch.bind(window);
  const send = async (kind, body, signal) => {
    const response = await post(__ADDRESS__, { method: 'POST', body: JSON.stringify({ ...body, kind }), signal });
    const answer = JSON.parse(await response.text());
    if (Object.prototype.hasOwnProperty.call(answer, 'err')) throw answer.err;
    return answer.ok;
  };
  const askEvents = async (after) => {
    const waited = new AbortController();
    const giveUp = setTimeout(() => waited.abort(), 15000);
    try {
      return await send('events', { after }, waited.signal);
    } catch (error) {
      if (waited.signal.aborted) return [];
      throw error;
    } finally {
      clearTimeout(giveUp);
    }
  };)JS";

}  // namespace

std::string bridge_script(const std::string& label, const OrderedJson& config) {
  std::string sending = kSending;
  replace_marker(sending, "__ADDRESS__", script_literal(std::string(kIpcOrigin) + "/"));
  return page_bridge_object(
      message_transport(sending, label, std::string(kAssetScheme) + "://localhost"), config);
}

}  // namespace ondalume::desktop
