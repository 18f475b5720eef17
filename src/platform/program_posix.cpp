/*
 * Answers questions about the running process from Linux's /proc and the C library, and swaps its
 * program in place with execv. Nothing is cached, so each call reads afresh. Descriptors must be
 * marked before the swap for the marking to affect it.
 */
#include <linux/close_range.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/program.hpp"

namespace ondalume {

ProcessId current_process_id() {
  return ::getpid();
}

Result<std::filesystem::path> executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail(error.message());
  return path;
}

std::optional<std::filesystem::path> executable_dir() {
  auto exe = executable_path();
  if (!exe || !exe.value().has_parent_path()) return std::nullopt;
  return exe.value().parent_path();
}

std::vector<std::string> program_arguments() {
  // NUL-separated, as the kernel keeps them.
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  // Empty arguments are kept: the bytes a, NUL, NUL, b, NUL give "a", "" and "b", and the last NUL
  // adds nothing.
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  return args;
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

void use_binary_standard_streams() {}

// Sets close-on-exec from descriptor 3 up; descriptors opened after this call are not covered.
void keep_descriptors_from_next_program() {
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

Status become_program(const std::filesystem::path& program, std::vector<std::string> args) {
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until execv.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  return fail(std::strerror(errno));
}

}  // namespace ondalume
