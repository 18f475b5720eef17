#include "shell/desktop/bridge_script.hpp"

#include "shell/embedded/config.hpp"
#include "shell/page_bridge_object.hpp"

namespace ondalume::desktop {

namespace {

// Every message carries `kind`; the shell answers with a JSON text {"ok":...} or {"err":"..."}
// and `send` turns "err" into a rejection with exactly that text. Events come from the shell
// calling the deliver function it knows by name; they need no subscription.
constexpr const char* kTransport = R"JS((deliver) => {
  const channel = window.webkit.messageHandlers[__CHANNEL__];
  const send = async (kind, body) => {
    const answer = JSON.parse(await channel.postMessage({ ...body, kind }));
    if (Object.prototype.hasOwnProperty.call(answer, 'err')) throw answer.err;
    return answer.ok;
  };
  Object.defineProperty(window, __DELIVER__, { value: deliver });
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
  replace_marker(transport, "__CHANNEL__", script_literal(kBridgeChannel));
  replace_marker(transport, "__DELIVER__", script_literal(kDeliverFunction));
  replace_marker(transport, "__LABEL__", script_literal(label));
  replace_marker(transport, "__FILES__", script_literal(std::string(kAssetScheme) + "://localhost"));
  return page_bridge_object(transport, config);
}

std::string deliver_event_script(const std::string& event, const OrderedJson& payload) {
  return std::string("window.") + kDeliverFunction + "(" + script_literal(event) + ", " +
         script_literal(payload) + ");";
}

}  // namespace ondalume::desktop
