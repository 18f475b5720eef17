#include "platform/open_folder.hpp"

#include "platform/process.hpp"

namespace ondalume {

Status open_folder(const std::filesystem::path& folder) {
  ChildSpec spec;
  spec.program = "xdg-open";
  spec.args = {folder.string()};
  spec.input = ChildInput::Inherit;
  spec.output = ChildOutput::Inherit;
  spec.error = ChildOutput::Inherit;
  return launch_detached(spec);
}

}  // namespace ondalume
