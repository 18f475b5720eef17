#include "platform/open_folder.hpp"
#include "platform/process.hpp"

namespace ondalume {

Status open_folder(const std::filesystem::path& folder) {
  ChildSpec spec;
  spec.program = "xdg-open";
  spec.args = {folder.string()};
  // The file manager must neither read nor write the program's own standard streams: in
  // `--stdio` mode they carry the command protocol. Its complaints still reach the log.
  spec.input = ChildInput::Empty;
  spec.output = ChildOutput::Discard;
  spec.error = ChildOutput::Inherit;
  return launch_detached(spec);
}

}  // namespace ondalume
