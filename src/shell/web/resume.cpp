#include "shell/web/resume.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/program.hpp"

namespace ondalume::web {

namespace {
constexpr std::size_t kSecretLength = 64;  // the hex text of fresh_secret()

// The value is ASCII, so the C library's environment serves on both systems (on Windows it
// passes the change on to the process's own, which the next program inherits).
void set_variable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

void unset_variable(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

}  // namespace

void hand_over(const Resume& resume) {
  const std::string value = std::to_string(resume.port) + ":" + resume.secret;
  set_variable(kResumeVariable, value);
}

void withdraw_resume() {
  unset_variable(kResumeVariable);
}

std::optional<Resume> take_over() {
  const std::optional<std::string> given = environment_variable(kResumeVariable);
  if (!given) return std::nullopt;
  const std::string& value = *given;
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
