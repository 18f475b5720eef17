#include "shell/desktop/bridge_script.hpp"

#include "shell/embedded/config.hpp"

namespace ondalume::desktop {

namespace {

// JSON that is also safe to splice into JavaScript source: ASCII only, so no line
// separators or stray code points can change how the statement parses.
std::string js_literal(const nlohmann::json& value) {
  return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// Every message carries `kind`; the shell answers with a JSON text {"ok":...} or {"err":"..."}
// and the object turns "err" into a rejection with exactly that text.
constexpr const char* kScriptBody = R"JS(
  const channel = window.webkit.messageHandlers[CHANNEL];
  const send = async (message) => {
    const answer = JSON.parse(await channel.postMessage(message));
    if (Object.prototype.hasOwnProperty.call(answer, 'err')) throw answer.err;
    return answer.ok;
  };
  const listeners = new Map();
  const deliver = (event, payload) => {
    for (const callback of [...(listeners.get(event) || [])]) {
      try { callback(payload); } catch (error) { console.error(error); }
    }
  };
  Object.defineProperty(window, DELIVER, { value: deliver });
  const bridge = {
    label: LABEL,
    invoke: (cmd, args) => send({ kind: 'invoke', cmd: String(cmd), args: args ?? {} }),
    listen: async (event, callback) => {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = (payload) => callback(payload);
      listeners.get(name).add(entry);
      return () => { listeners.get(name)?.delete(entry); };
    },
    emitTo: async (target, event, payload) => {
      await send({ kind: 'emit', target: String(target), event: String(event), payload: payload ?? null });
    },
    fileUrl: (path) => FILES + String(path).split('/').map(encodeURIComponent).join('/'),
    pickFolder: (title) => send({ kind: 'pickFolder', title: String(title ?? '') }),
    updater: Object.freeze({
      check: (timeoutMs) => send({ kind: 'updateCheck', timeoutMs: timeoutMs ?? null }),
      downloadAndInstall: async (onEvent) => {
        if (!listeners.has(PROGRESS)) listeners.set(PROGRESS, new Set());
        const entry = (payload) => { if (onEvent) onEvent(payload); };
        listeners.get(PROGRESS).add(entry);
        try {
          await send({ kind: 'updateInstall' });
        } finally {
          listeners.get(PROGRESS).delete(entry);
        }
      },
    }),
    restart: async () => { await send({ kind: 'restart' }); },
    trayHost: () => send({ kind: 'trayHost' }),
    showMiniPlayer: async () => { await send({ kind: 'showMini' }); },
    config: Object.freeze(CONFIG),
  };
  Object.defineProperty(window, '__ONDALUME__', { value: Object.freeze(bridge), enumerable: true });
)JS";

}  // namespace

std::string bridge_script(const std::string& label, const nlohmann::json& config) {
  return "(() => {\n  const CHANNEL = " + js_literal(kBridgeChannel) +
         ";\n  const DELIVER = " + js_literal(kDeliverFunction) + ";\n  const PROGRESS = " + js_literal(kUpdateProgressEvent) + ";\n  const LABEL = " +
         js_literal(label) + ";\n  const CONFIG = " + js_literal(config) + ";\n  const FILES = " +
         js_literal(std::string(kAssetScheme) + "://localhost") + ";\n" + kScriptBody +
         "})();\n";
}

std::string script_literal(const std::string& text) { return js_literal(text); }

std::string deliver_event_script(const std::string& event, const nlohmann::json& payload) {
  return std::string("window.") + kDeliverFunction + "(" + js_literal(event) + ", " +
         js_literal(payload) + ");";
}

}  // namespace ondalume::desktop
