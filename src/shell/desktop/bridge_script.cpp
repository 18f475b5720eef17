#include "shell/desktop/bridge_script.hpp"

#include "shell/embedded/config.hpp"
#include "shell/page_bridge_object.hpp"

namespace ondalume::desktop {

namespace {

// Every message carries `kind` and goes as a POST to the IPC scheme's address; the shell answers
// with a JSON text {"ok":...} or {"err":"..."} and `send` turns "err" into a rejection with
// exactly that text. Plain HTTP text both ways keeps JavaScript values out of the shell, whose
// process then never starts a JavaScript engine of its own. `fetch` is taken before the page's
// scripts run, so whatever they wrap around it for their own requests stays out.
// Events wait in the shell from the moment the window exists; the page asks for them from its
// start, one request at a time that the shell answers once it holds any, so they need no
// subscription and keep their order. Each event has a number, and each request names the last
// one the page has: the shell sends again what a lost answer carried. A request can be lost
// unanswered (WebKit's network process ended, and WebKit starts a new one for the next
// request), so the page gives up waiting after a while and asks again.
constexpr const char* kTransport = R"JS((deliver) => {
  const post = window.fetch.bind(window);
  const send = async (kind, body, signal) => {
    const response = await post(__ADDRESS__, { method: 'POST', body: JSON.stringify({ ...body, kind }), signal });
    const answer = JSON.parse(await response.text());
    if (Object.prototype.hasOwnProperty.call(answer, 'err')) throw answer.err;
    return answer.ok;
  };
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  (async () => {
    let after = 0;
    for (;;) {
      const waited = new AbortController();
      const giveUp = setTimeout(() => waited.abort(), 15000);
      let events;
      try {
        events = await send('events', { after }, waited.signal);
      } catch {
        // Given up on, or broken: a pause first unless it was only given up on. As the page
        // goes away its timers go with it.
        if (!waited.signal.aborted) await pause(500);
        continue;
      } finally {
        clearTimeout(giveUp);
      }
      for (const { id, event, payload } of events) {
        after = id;
        deliver(event, payload);
      }
    }
  })();
  return {
    label: __LABEL__,
    fileBase: __FILES__,
    send,
    subscribe: async () => {},
    restart: async () => { await send('restart', {}); },
    publish(bridge) { Object.defineProperty(window, '__ONDALUME__', { value: bridge, enumerable: true }); },
    extra: {
      pickFolder: (title) => send('pickFolder', { title: String(title ?? '') }),
      trayHost: () => send('trayHost', {}),
      showMiniPlayer: async () => { await send('showMini', {}); },
    },
  };
})JS";

}  // namespace

std::string bridge_script(const std::string& label, const OrderedJson& config) {
  std::string transport = kTransport;
  replace_marker(transport, "__ADDRESS__", script_literal(std::string(kIpcOrigin) + "/"));
  replace_marker(transport, "__LABEL__", script_literal(label));
  replace_marker(transport, "__FILES__",
                 script_literal(std::string(kAssetScheme) + "://localhost"));
  return page_bridge_object(transport, config);
}

}  // namespace ondalume::desktop
