#include "shell/windows/bridge_script.hpp"

#include "shell/page_bridge_object.hpp"
#include "shell/windows/local_requests.hpp"

namespace ondalume::windows_host {

namespace {

// Every message is a JSON text carrying `kind` and a number of its own; the host answers it
// with {"id":N,"ok":...} or {"id":N,"err":"..."} as a posted message, and `send` turns "err"
// into a rejection with exactly that text. Events wait in the host from the moment the window
// exists; the page asks for them from its start, one request at a time that the host answers
// once it holds any, and each request names the last event the page has, so they keep their
// order and need no subscription (the same rules as the Linux windows' transport). The web
// view's message channel is taken before the page's scripts run.
constexpr const char* kTransport = R"JS((deliver) => {
  const channel = window.chrome.webview;
  const pending = new Map();
  let next = 1;
  channel.addEventListener('message', (message) => {
    const answer = message.data;
    const waiting = answer && pending.get(answer.id);
    if (!waiting) return;
    pending.delete(answer.id);
    if (Object.prototype.hasOwnProperty.call(answer, 'err')) waiting.reject(answer.err);
    else waiting.resolve(answer.ok);
  });
  const send = (kind, body) => new Promise((resolve, reject) => {
    const id = next++;
    pending.set(id, { resolve, reject });
    channel.postMessage(JSON.stringify({ ...body, kind, id }));
  });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  (async () => {
    let after = 0;
    for (;;) {
      let events;
      try {
        events = await send('events', { after });
      } catch {
        await pause(500);
        continue;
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
  replace_marker(transport, "__LABEL__", script_literal(label));
  replace_marker(transport, "__FILES__", script_literal(std::string(kFilesOrigin) + "/"));
  return page_bridge_object(transport, config);
}

}  // namespace ondalume::windows_host
