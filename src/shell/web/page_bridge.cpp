#include "shell/web/page_bridge.hpp"

#include "shell/page_bridge_object.hpp"

namespace ondalume::web {

namespace {

// `label` follows the page address ("?mini=1" is the mini window). Events arrive through one
// EventSource per page, opened on the first `listen`, whose promise resolves once the server
// has registered the page, so an event emitted after it resolves is not missed.
constexpr const char* kTransport = R"JS((deliver) => {
  const label = new URLSearchParams(location.search).get('mini') === '1' ? 'mini' : 'main';
  let stream = null;

  function subscribe() {
    if (stream) return stream;
    stream = new Promise((resolve, reject) => {
      const source = new EventSource('__EVENTS__?label=' + label);
      source.onopen = () => resolve(source);
      source.onmessage = (message) => {
        const { event, payload } = JSON.parse(message.data);
        deliver(event, payload);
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

  return {
    label,
    fileBase: location.origin + '__FILE__',
    async send(kind, body) {
      if (kind === 'emit') return void (await post('__EMIT__', body));
      return answerOf(await post('__INVOKE__', body));
    },
    subscribe,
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
    publish(bridge) { window.__ONDALUME__ = bridge; },
    extra: {},
  };
})JS";

}  // namespace

std::string page_bridge_script(const OrderedJson& config) {
  std::string transport = kTransport;
  replace_marker(transport, "__EVENTS__", kEventsPath);
  replace_marker(transport, "__INVOKE__", kInvokePath);
  replace_marker(transport, "__EMIT__", kEmitPath);
  replace_marker(transport, "__FILE__", kFilePrefix);
  replace_marker(transport, "__RESTART__", kRestartPath);
  return page_bridge_object(transport, config);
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
