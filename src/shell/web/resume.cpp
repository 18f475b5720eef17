#include "shell/web/resume.hpp"

#include <glib.h>

#include <algorithm>
#include <charconv>

namespace ondalume::web {

namespace {
constexpr std::size_t kSecretLength = 64;  // the hex text of fresh_secret()
}

void hand_over(const Resume& resume) {
  const std::string value = std::to_string(resume.port) + ":" + resume.secret;
  g_setenv(kResumeVariable, value.c_str(), TRUE);
}

void withdraw_resume() {
  g_unsetenv(kResumeVariable);
}

std::optional<Resume> take_over() {
  const char* given = g_getenv(kResumeVariable);
  if (!given) return std::nullopt;
  const std::string value = given;
  withdraw_resume();
  const auto colon = value.find(':');
  if (colon == std::string::npos) return std::nullopt;
  int port = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + colon, port);
  if (error != std::errc() || end != value.data() + colon || port < 1 || port > 65535)
    return std::nullopt;
  std::string secret = value.substr(colon + 1);
  const bool hex = std::all_of(secret.begin(), secret.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
  if (secret.size() != kSecretLength || !hex) return std::nullopt;
  return Resume{port, secret};
}

}  // namespace ondalume::web
