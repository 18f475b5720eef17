#include "cli/shell_programs.hpp"

#include <iostream>

#include "platform/program.hpp"

namespace ondalume {

int exec_shell_program(const char* program, char** argv) {
  auto dir = executable_dir();
  std::string path = dir ? (*dir / program).string() : program;
  std::vector<std::string> args{path};
  for (char** arg = argv + 1; *arg; ++arg) args.emplace_back(*arg);
  auto started = become_program(path, std::move(args));
  std::cerr << "erro ao executar o Ondalume: nao foi possivel iniciar " << path << ": "
            << started.error() << "\n";
  return 1;
}

}  // namespace ondalume
