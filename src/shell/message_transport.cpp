/*
 * Fills a JavaScript template with the window's label, the file base and the shell's sending code.
 * In the page, a loop asks for events after the last number it took and hands each one to
 * `deliver`; after a failed request it waits 500 ms and asks again from the same number. Requests
 * made by the page go out through `send`, apart from that loop.
 */
#include "shell/message_transport.hpp"

#include "shell/page_bridge_object.hpp"

namespace ondalume {

namespace {

constexpr std::string_view kTransport = R"JS((deliver) => {
__SENDING__
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  (async () => {
    let after = 0;
    for (;;) {
      let events;
      try {
        events = await askEvents(after);
      } catch {
        // Broken: a pause before asking again. As the page goes away its timers go with it.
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

std::string message_transport(std::string_view sending, const std::string& label,
                              const std::string& file_base) {
  std::string transport(kTransport);
  // script_literal adds the quotes and escapes, so a quote or backslash in the label cannot end
  // the string early.
  replace_marker(transport, "__LABEL__", script_literal(label));
  replace_marker(transport, "__FILES__", script_literal(file_base));
  replace_marker(transport, "__SENDING__", sending);  // last: it is outside text
  return transport;
}

}  // namespace ondalume
