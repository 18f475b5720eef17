#include "cli/stdio_mode.hpp"

#include <mutex>
#include <string>

#include "bridge/call_protocol.hpp"
#include "context/session.hpp"

namespace ondalume {

namespace {

// Answers and events come from several threads; each line is written whole.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& out) : out_(out) {}
  void write(const std::string& text) {
    std::lock_guard lock(mutex_);
    out_ << text << '\n';
    out_.flush();
  }

 private:
  std::ostream& out_;
  std::mutex mutex_;
};

class StdioEvents : public EventSink {
 public:
  explicit StdioEvents(LineWriter& writer) : writer_(writer) {}
  Status emit(const std::string& event, const std::optional<std::string>& target,
              const OrderedJson& payload) override {
    writer_.write(event_text(event, target, payload));
    return done();
  }

 private:
  LineWriter& writer_;
};

// Every answer line carries an id, null when the line gave none.
void answer(LineWriter& writer, const nlohmann::json& id, const Reply& reply) {
  writer.write(answer_text(id, reply));
}

}  // namespace

int run_stdio_mode(const CommandTable& table, AppContext& app, std::istream& in,
                   std::ostream& out) {
  LineWriter writer(out);
  StdioEvents events(writer);
  Session session(table, app, &events);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    nlohmann::json id;
    auto call = read_call_text(line, id);
    if (!call) {
      answer(writer, id, Reply::failure(call.error()));
      continue;
    }
    session.dispatcher().call(call.value().cmd, call.value().args,
                              [&writer, id](const Reply& reply) { answer(writer, id, reply); });
  }
  session.dispatcher().wait_idle();
  return 0;
}

}  // namespace ondalume
