#include "cli/desktop_launch.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform/process.hpp"

namespace ondalume {

int exec_desktop_program(char** argv) {
  auto dir = executable_dir();
  std::string path = dir ? (*dir / kDesktopProgramName).string() : kDesktopProgramName;
  argv[0] = path.data();
  execv(path.c_str(), argv);
  std::cerr << "erro ao executar o Ondalume: nao foi possivel iniciar " << path << ": "
            << std::strerror(errno) << "\n";
  return 1;
}

}  // namespace ondalume
