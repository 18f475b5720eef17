#include "cli/stdio_mode.hpp"

#include <mutex>
#include <string>

#include "app/shutdown.hpp"
#include "bridge/call_json.hpp"
#include "bridge/dispatcher.hpp"
#include "cli/json_out.hpp"

namespace ondalume {

namespace {

// Answers and events come from several threads; each line is written whole.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& out) : out_(out) {}
  void write(const nlohmann::json& line) {
    std::string text = to_json_text(line);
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
              const nlohmann::json& payload) override {
    writer_.write({{"event", event},
                   {"target", target ? nlohmann::json(*target) : nlohmann::json(nullptr)},
                   {"payload", payload}});
    return done();
  }

 private:
  LineWriter& writer_;
};

nlohmann::json answer(const nlohmann::json& id, const Reply& reply) {
  if (reply.ok) return {{"id", id}, {"ok", reply.value}};
  return {{"id", id}, {"err", reply.error}};
}

}  // namespace

int run_stdio_mode(const CommandTable& table, AppContext& app, std::istream& in,
                   std::ostream& out) {
  LineWriter writer(out);
  StdioEvents events(writer);
  app.events = &events;
  {
    Dispatcher dispatcher(table, app);
    std::string line;
    while (std::getline(in, line)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      auto parsed = parse_call_json(line);
      if (!parsed) {
        writer.write({{"id", nullptr}, {"err", "linha invalida: JSON aninhado demais"}});
        continue;
      }
      const nlohmann::json& request = *parsed;
      if (!request.is_object()) {
        writer.write({{"id", nullptr}, {"err", "linha invalida: esperado um objeto JSON"}});
        continue;
      }
      nlohmann::json id = request.value("id", nlohmann::json(nullptr));
      auto cmd = request.find("cmd");
      if (cmd == request.end() || !cmd->is_string()) {
        writer.write({{"id", id}, {"err", "linha invalida: falta o campo cmd"}});
        continue;
      }
      nlohmann::json args = request.value("args", nlohmann::json::object());
      dispatcher.call(cmd->get<std::string>(), args,
                      [&writer, id](Reply reply) { writer.write(answer(id, reply)); });
    }
    dispatcher.wait_idle();
  }
  shutdown_backend(app);
  app.events = nullptr;
  return 0;
}

}  // namespace ondalume
