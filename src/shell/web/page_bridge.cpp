#include "shell/web/page_bridge.hpp"

#include <nlohmann/json.hpp>

namespace ondalume::web {

namespace {

// `label` follows the page address ("?mini=1" is the mini window). Events arrive through one
// EventSource per page, opened on the first `listen`, whose promise resolves once the server
// has registered the page, so an event emitted after it resolves is not missed.
constexpr const char* kScript = R"JS((() => {
  'use strict';
  const config = Object.freeze(__CONFIG__);
  const label = new URLSearchParams(location.search).get('mini') === '1' ? 'mini' : 'main';
  const listeners = new Map();
  let stream = null;

  function openStream() {
    if (stream) return stream;
    stream = new Promise((resolve, reject) => {
      const source = new EventSource('__EVENTS__?label=' + label);
      source.onopen = () => resolve(source);
      source.onmessage = (message) => {
        const { event, payload } = JSON.parse(message.data);
        for (const callback of [...(listeners.get(event) || [])]) {
          try { callback(payload); } catch (error) { console.error(error); }
        }
      };
      source.onerror = () => {
        if (source.readyState === EventSource.CLOSED) {
          stream = null;
          reject('eventos indisponiveis');
        }
      };
    });
    return stream;
  }

  async function post(path, body) {
    const response = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    if (!response.ok) throw (await response.text()) || response.statusText;
    return response;
  }

  async function answerOf(response) {
    const answer = await response.json();
    if ('err' in answer) throw answer.err;
    return answer.ok;
  }

  // The install answer streams one JSON text per line: events, then the outcome.
  async function install(onEvent) {
    const reader = (await post('__UPDATE_INSTALL__', {})).body.getReader();
    const decoder = new TextDecoder();
    let buffered = '';
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      buffered += decoder.decode(value, { stream: true });
      for (let end = buffered.indexOf('\n'); end >= 0; end = buffered.indexOf('\n')) {
        const line = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        if ('event' in line) {
          try { if (onEvent) onEvent(line); } catch (error) { console.error(error); }
        } else if ('err' in line) {
          throw line.err;
        } else {
          return;
        }
      }
    }
    throw 'atualizacao interrompida';
  }

  async function reloadWhenBack() {
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, 250));
      try {
        if ((await fetch(location.href, { cache: 'no-store' })).ok) return location.reload();
      } catch {
        // not listening yet
      }
    }
  }

  window.__ONDALUME__ = Object.freeze({
    label,
    config,
    async invoke(cmd, args) {
      return answerOf(await post('__INVOKE__', { cmd, args: args ?? {} }));
    },
    async listen(event, callback) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      const set = listeners.get(event);
      const entry = (payload) => callback(payload);
      set.add(entry);
      try {
        await openStream();
      } catch (error) {
        set.delete(entry);
        throw error;
      }
      return () => { set.delete(entry); };
    },
    async emitTo(target, event, payload) {
      await post('__EMIT__', { target, event, payload: payload ?? null });
    },
    fileUrl(path) {
      return location.origin + '__FILE__' + String(path).split('/').map(encodeURIComponent).join('/');
    },
    updater: Object.freeze({
      async check(timeoutMs) {
        return answerOf(await post('__UPDATE_CHECK__', { timeoutMs: timeoutMs ?? null }));
      },
      downloadAndInstall: install,
    }),
    async restart() {
      let response;
      try {
        response = await post('__RESTART__', {});
      } catch (error) {
        // The connection drops when the program replaces itself: that is the restart. The new
        // program takes the same address and secret; once it answers, the page starts afresh.
        if (error instanceof TypeError) return reloadWhenBack();
        throw error;
      }
      await answerOf(response);
    },
  });
})();
)JS";

void replace(std::string& text, std::string_view marker, std::string_view value) {
  auto at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

std::string page_bridge_script(const nlohmann::json& config) {
  std::string script = kScript;
  replace(script, "__EVENTS__", kEventsPath);
  replace(script, "__INVOKE__", kInvokePath);
  replace(script, "__EMIT__", kEmitPath);
  replace(script, "__FILE__", kFilePrefix);
  replace(script, "__UPDATE_CHECK__", kUpdateCheckPath);
  replace(script, "__UPDATE_INSTALL__", kUpdateInstallPath);
  replace(script, "__RESTART__", kRestartPath);
  replace(script, "__CONFIG__", config.dump(-1, ' ', true));  // last: it is outside text
  return script;
}

Result<std::string> with_bridge_script(std::string_view document) {
  const std::string tag = "<script src=\"" + std::string(kBridgeScriptPath) + "\"></script>";
  std::string out(document);
  auto head_end = out.find("</head>");
  if (head_end == std::string::npos) return fail("documento da interface sem <head>");
  auto first_script = out.find("<script");
  auto at = first_script < head_end ? first_script : head_end;
  out.insert(at, tag + "\n    ");
  return out;
}

}  // namespace ondalume::web
