#pragma once
// Who may talk to the web shell. The server can start recordings and delete files, so every
// request must come to the loopback address and port by that name (no DNS rebinding), must not
// come from another origin's page, and must carry the per-run secret: first in the printed
// address (`?k=`), then in an HttpOnly, SameSite=Strict cookie named after the port, so two
// runs on different ports do not overwrite each other's cookie.
#include <string>
#include <string_view>

namespace ondalume::web {

enum class Verdict {
  Pass,
  PassWithSecretInAddress,  // the secret came in `?k=`: set the cookie
  WrongHost,
  ForeignOrigin,
  NoSecret,
};

struct RequestFacts {
  std::string_view host;     // Host header ("" when absent)
  std::string_view origin;   // Origin header ("" when absent)
  std::string_view cookies;  // Cookie header ("" when absent)
  const char* key_param;     // the `k` query value, or null when the query has none
};

class RequestGate {
 public:
  RequestGate(int port, std::string secret);

  Verdict check(const RequestFacts& request) const;

  const std::string& origin() const { return origin_; }  // "http://127.0.0.1:PORT"
  const std::string& secret() const { return secret_; }
  std::string set_cookie_header() const;

 private:
  bool is_secret(std::string_view text) const;

  std::string host_;
  std::string origin_;
  std::string cookie_name_;
  std::string secret_;
};

// 256 random bits as 64 hexadecimal digits.
std::string fresh_secret();

}  // namespace ondalume::web
