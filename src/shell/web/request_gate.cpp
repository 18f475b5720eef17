#include "shell/web/request_gate.hpp"

#include <sodium.h>

#include <stdexcept>

namespace ondalume::web {

RequestGate::RequestGate(int port, std::string secret)
    : host_("127.0.0.1:" + std::to_string(port)),
      origin_("http://" + host_),
      cookie_name_("ondalume_" + std::to_string(port)),
      secret_(std::move(secret)) {}

bool RequestGate::is_secret(std::string_view text) const {
  return text.size() == secret_.size() &&
         sodium_memcmp(text.data(), secret_.data(), secret_.size()) == 0;
}

Verdict RequestGate::check(const RequestFacts& request) const {
  if (request.host != host_) return Verdict::WrongHost;
  if (!request.origin.empty() && request.origin != origin_) return Verdict::ForeignOrigin;
  if (request.key_param)
    return is_secret(request.key_param) ? Verdict::PassWithSecretInAddress : Verdict::NoSecret;
  // Cookie: a=1; ondalume_PORT=SECRET; b=2
  std::string_view cookies = request.cookies;
  while (!cookies.empty()) {
    auto end = cookies.find(';');
    std::string_view pair = cookies.substr(0, end);
    cookies = end == std::string_view::npos ? std::string_view() : cookies.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    auto equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == cookie_name_ &&
        is_secret(pair.substr(equals + 1)))
      return Verdict::Pass;
  }
  return Verdict::NoSecret;
}

std::string RequestGate::set_cookie_header() const {
  return cookie_name_ + "=" + secret_ + "; Path=/; HttpOnly; SameSite=Strict";
}

std::string fresh_secret() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[2 * sizeof bytes + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

}  // namespace ondalume::web
