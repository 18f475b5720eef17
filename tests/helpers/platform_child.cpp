// A child for the platform layer's tests, the same on every system:
//   platform_child arguments A B ...   writes its arguments (as UTF-8) as a JSON array on
//                                      standard error, one line
//   platform_child until-q             reads standard input: exit 0 at the first "q", 3 at its
//                                      end without one
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/program.hpp"

int main(int argc, char** argv) {
  auto args = ondalume::utf8_arguments(argc, argv);
  ondalume::use_binary_standard_streams();
  if (args.size() >= 2 && args[1] == "arguments") {
    const std::string line =
        nlohmann::json(std::vector<std::string>(args.begin() + 2, args.end())).dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 0;
  }
  if (args.size() == 2 && args[1] == "until-q") {
    for (int c; (c = std::getchar()) != EOF;)
      if (c == 'q') return 0;
    return 3;
  }
  return 2;
}
