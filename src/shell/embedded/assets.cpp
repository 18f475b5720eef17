#include "shell/embedded/assets.hpp"

#include <brotli/decode.h>

namespace ondalume {

namespace {
const EmbeddedFile* exact(std::span<const EmbeddedFile> files, std::string_view path) {
  for (const auto& file : files)
    if (file.path == path) return &file;
  return nullptr;
}
}  // namespace

const EmbeddedFile* find_ui_file(std::span<const EmbeddedFile> files, std::string_view path) {
  if (path.empty()) return exact(files, kDocumentPath);
  const std::string wanted(path);
  for (const std::string& candidate : {wanted, wanted + ".html", wanted + "/index.html"})
    if (const auto* file = exact(files, candidate)) return file;
  return exact(files, kDocumentPath);
}

Result<std::string> decompress(const EmbeddedFile& file) {
  std::string out(file.size, '\0');
  std::size_t size = out.size();
  auto status = BrotliDecoderDecompress(file.brotli.size(), file.brotli.data(), &size,
                                        reinterpret_cast<uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || size != file.size)
    return fail("arquivo embutido corrompido: " + std::string(file.path));
  return out;
}

}  // namespace ondalume
