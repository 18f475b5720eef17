#include "platform/process.hpp"

#include <thread>

namespace ondalume {

Result<std::optional<int>> ChildProcess::wait_for(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto ended = try_wait();
    if (!ended || ended.value() || std::chrono::steady_clock::now() >= until) return ended;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Result<ChildOutcome> run_to_completion(const ChildSpec& spec) {
  auto started = start_child(spec);
  if (!started) return fail(started.error());
  ChildProcess& child = started.value();
  ChildOutcome outcome;
  outcome.error_output = child.read_captured_error();
  auto status = child.wait();
  if (!status) return fail(status.error());
  outcome.exit_status = status.value();
  return outcome;
}

}  // namespace ondalume
