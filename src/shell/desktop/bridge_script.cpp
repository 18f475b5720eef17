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
// subscription and keep their order.
constexpr const char* kTransport = R"JS((deliver) => {
  const post = window.fetch.bind(window);
  const send = async (kind, body) => {
    const response = await post(__ADDRESS__, { method: 'POST', body: JSON.stringify({ ...body, kind }) });
    const answer = JSON.parse(await response.text());
    if (Object.prototype.hasOwnProperty.call(answer, 'err')) throw answer.err;
    return answer.ok;
  };
  (async () => {
    for (;;) {
      for (const [event, payload] of await send('events', {})) deliver(event, payload);
    }
  })().catch(() => {});  // the request is cut off as the page goes away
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
  replace_marker(transport, "__FILES__", script_literal(std::string(kAssetScheme) + "://localhost"));
  return page_bridge_object(transport, config);
}

}  // namespace ondalume::desktop
