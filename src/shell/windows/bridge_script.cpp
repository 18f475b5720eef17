#include "shell/windows/bridge_script.hpp"

#include "shell/message_transport.hpp"
#include "shell/page_bridge_object.hpp"
#include "shell/windows/local_requests.hpp"

namespace ondalume::windows_host {

namespace {

// Every message is a JSON text carrying `kind` and a number of its own; the host answers it
// with {"id":N,"ok":...} or {"id":N,"err":"..."} as a posted message, and `send` turns "err"
// into a rejection with exactly that text. The web view's message channel is taken before the
// page's scripts run. Messages are not lost as long as the page lives, so a request for events
// simply waits.
constexpr const char* kSending = R"JS(  const channel = window.chrome.webview;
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
  const askEvents = (after) => send('events', { after });)JS";

}  // namespace

std::string bridge_script(const std::string& label, const OrderedJson& config) {
  return page_bridge_object(message_transport(kSending, label, kFilesOrigin), config);
}

}  // namespace ondalume::windows_host
