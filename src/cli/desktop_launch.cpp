#include "cli/desktop_launch.hpp"

#include <iostream>

#include "platform/program.hpp"

namespace ondalume {

int exec_desktop_program(char** argv) {
  auto dir = executable_dir();
  std::string path = dir ? (*dir / kDesktopProgramName).string() : kDesktopProgramName;
  std::vector<std::string> args{path};
  for (char** arg = argv + 1; *arg; ++arg) args.emplace_back(*arg);
  auto started = become_program(path, std::move(args));
  std::cerr << "erro ao executar o Ondalume: nao foi possivel iniciar " << path << ": "
            << started.error() << "\n";
  return 1;
}

}  // namespace ondalume
