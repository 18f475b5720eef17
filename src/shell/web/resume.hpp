#pragma once
// A web shell that restarts after an update hands its port and secret to the program that
// replaces it, so the open page finds its shell where it was, still holding a valid cookie,
// and reloads by itself. They travel in the environment, which only this user's processes can
// read, and the new program removes them as it takes them.
#include <optional>
#include <string>

namespace ondalume::web {

inline constexpr const char* kResumeVariable = "ONDALUME_WEB_SHELL_RESUME";

struct Resume {
  int port;
  std::string secret;
};

// Just before replacing this process; `withdraw_resume` when the replacement failed.
void hand_over(const Resume& resume);
void withdraw_resume();

// What the previous process handed over, if anything well formed (a port and a secret of the
// shell's own shape); the variable is gone afterwards either way.
std::optional<Resume> take_over();

}  // namespace ondalume::web
