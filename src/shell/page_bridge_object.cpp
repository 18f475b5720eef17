/*
 * Assembles the script that creates the page's bridge object from a template, a transport and the
 * config. The transport receives `deliver`, which calls the callbacks `listen` stored under an
 * event's name; one that throws is logged and the rest still run. `invoke` and `emitTo` go out
 * through the transport's `send`. `downloadAndInstall` combines both directions: it listens for
 * progress before invoking the install, so early events are not missed, and stops listening
 * however the install ends.
 */
#include "shell/page_bridge_object.hpp"

namespace ondalume {

namespace {

// The updater is two ordinary commands: `check_update`, and `install_update`, whose download
// events arrive as the "update-progress" event while it runs. The listener map is the one
// `listen` fills and the shell's transport delivers to.
constexpr std::string_view kObject = R"JS((() => {
  'use strict';
  const listeners = new Map();
  const deliver = (event, payload) => {
    for (const callback of [...(listeners.get(event) || [])]) {
      try { callback(payload); } catch (error) { console.error(error); }
    }
  };
  const transport = (__TRANSPORT__)(deliver);
  const invoke = (cmd, args) => transport.send('invoke', { cmd: String(cmd), args: args ?? {} });
  const listen = async (event, callback) => {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const set = listeners.get(name);
    const entry = (payload) => callback(payload);
    set.add(entry);
    try {
      await transport.subscribe();
    } catch (error) {
      set.delete(entry);
      throw error;
    }
    return () => { set.delete(entry); };
  };
  transport.publish(Object.freeze({
    label: transport.label,
    config: Object.freeze(__CONFIG__),
    invoke,
    listen,
    emitTo: async (target, event, payload) => {
      await transport.send('emit', { target: String(target), event: String(event), payload: payload ?? null });
    },
    // The address's path is the file's path cut at '/', each piece encoded (a Windows path's
    // drive and backslashes too), after one '/'.
    fileUrl: (path) => {
      const text = String(path);
      return transport.fileBase + (text.startsWith('/') ? '' : '/') + text.split('/').map(encodeURIComponent).join('/');
    },
    updater: Object.freeze({
      check: (timeoutMs) => invoke('check_update', { timeoutMs: timeoutMs ?? null }),
      downloadAndInstall: async (onEvent) => {
        let finished;
        const seenFinish = new Promise((resolve) => { finished = resolve; });
        const stop = await listen(__PROGRESS__, (event) => {
          if (onEvent) onEvent(event);
          if (event && event.event === 'Finished') finished();
        });
        try {
          await invoke('install_update', {});
          // Events and the answer may travel apart (the web shell's event stream): an install
          // that succeeded has sent its finish event, so give it a moment to arrive.
          await Promise.race([seenFinish, new Promise((resolve) => setTimeout(resolve, 2000))]);
        } finally {
          stop();
        }
      },
    }),
    restart: () => transport.restart(),
    ...transport.extra,
  }));
})();
)JS";

}  // namespace

// A missing marker leaves the text unchanged. Later copies of the marker stay too, so the order of
// calls matters when an inserted value may contain marker text.
void replace_marker(std::string& text, std::string_view marker, std::string_view value) {
  auto at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
}

std::string script_literal(const OrderedJson& value) {
  return value.dump(-1, ' ', true, OrderedJson::error_handler_t::replace);
}

std::string page_bridge_object(std::string_view transport, const OrderedJson& config) {
  std::string script(kObject);
  replace_marker(script, "__TRANSPORT__", transport);
  // Must come before the config: __CONFIG__ stands earlier in the template, so a config value
  // containing "__PROGRESS__" would otherwise be the first match and be replaced in place of the
  // real marker.
  replace_marker(script, "__PROGRESS__", script_literal(kUpdateProgressEvent));
  replace_marker(script, "__CONFIG__", script_literal(config));  // last: it is outside text
  return script;
}

}  // namespace ondalume
