#include "cli/shell_programs.hpp"

#include <iostream>

#include "core/utf8_path.hpp"
#include "platform/program.hpp"

namespace ondalume {

int exec_shell_program(const char* program, char** argv) {
  auto dir = executable_dir();
  std::string path = dir ? utf8_of_path(*dir / program) : program;
  std::vector<std::string> args{path};
  for (char** arg = argv + 1; *arg; ++arg) args.emplace_back(*arg);
  auto started = become_program(path, std::move(args));
  std::cerr << "erro ao executar o Ondalume: nao foi possivel iniciar " << path << ": "
            << started.error() << "\n";
  return 1;
}

}  // namespace ondalume
