#pragma once
// The desktop windows' transport for the page bridge object (page_bridge_object.hpp), the same
// for GTK/WebKit and WebView2 but for how one message reaches the shell. Events wait in the
// shell from the moment the window exists; the page asks for them from its start, one request
// at a time that the shell answers once it holds any, so they need no subscription and keep
// their order. Each event has a number, and each request names the last one the page has: the
// shell sends again what a lost answer carried.
#include <string>
#include <string_view>

namespace ondalume {

// `sending` is JavaScript that defines, inside the transport, `send(kind, body)` (resolves with
// the answer's `ok`, rejects with its `err` text) and `askEvents(after)` (resolves with the
// events after number `after`, possibly none). `file_base` is where granted files are fetched.
std::string message_transport(std::string_view sending, const std::string& label,
                              const std::string& file_base);

}  // namespace ondalume
