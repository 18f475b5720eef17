#include "core/utf8_path.hpp"
#include "platform/open_folder.hpp"
#include "platform/process.hpp"

namespace ondalume {

Status open_folder(const std::filesystem::path& folder) {
  ChildSpec spec;
  spec.program = "explorer.exe";
  spec.args = {utf8_of_path(folder.lexically_normal().make_preferred())};
  // Explorer opens its window and goes on running; the program does not wait for it.
  spec.input = ChildInput::Inherit;
  spec.output = ChildOutput::Inherit;
  spec.error = ChildOutput::Inherit;
  return launch_detached(spec);
}

}  // namespace ondalume
