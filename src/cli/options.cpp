#include "cli/options.hpp"

#include <charconv>

namespace ondalume {

Result<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&](const char* what) -> Result<std::string> {
      if (i + 1 >= argc) return fail(std::string("faltou o valor de ") + what);
      return std::string(argv[++i]);
    };
    if (arg == "--serve") {
      options.mode = RunMode::Serve;
    } else if (arg == "--stdio") {
      options.mode = RunMode::Stdio;
    } else if (arg == "--call") {
      auto name = next("--call");
      if (!name) return fail(name.error());
      options.mode = RunMode::Call;
      options.call_name = name.value();
      if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
        options.call_args = argv[++i];
    } else if (arg == "--port") {
      auto text = next("--port");
      if (!text) return fail(text.error());
      int port = 0;
      const auto& s = text.value();
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), port);
      if (ec != std::errc() || end != s.data() + s.size() || port < 0 || port > 65535)
        return fail("porta invalida: " + s);
      options.port = port;
    } else if (arg == "--endpoints") {
      auto path = next("--endpoints");
      if (!path) return fail(path.error());
      options.endpoints_file = path.value();
    } else {
      return fail("opcao desconhecida: " + arg);
    }
  }
  return options;
}

}  // namespace ondalume
