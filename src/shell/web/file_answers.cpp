#include "shell/web/file_answers.hpp"

#include <filesystem>
#include <fstream>
#include <memory>

#include "shell/file_serving.hpp"
#include "shell/web/http_exchange.hpp"
#include "shell/web/page_bridge.hpp"

namespace ondalume::web {

inline constexpr const char* kNoDocumentText = "interface embutida sem index.html";
inline constexpr const char* kFileNotGrantedText = "arquivo nao autorizado";
inline constexpr const char* kFileUnavailableText = "arquivo indisponivel: ";

namespace {

// How much of a file is read into memory at a time while it is sent.
constexpr std::size_t kFilePiece = std::size_t{64} * 1024;

}  // namespace

void add_common_headers(httplib::Response& res) {
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Content-Type-Options", "nosniff");
}

Status UiFiles::load(std::span<const EmbeddedFile> files) {
  files_ = files;
  for (const auto& file : files) {
    auto content = decompress(file);
    if (!content) return fail(content.error());
    contents_.push_back(std::move(content).value());
  }
  const EmbeddedFile* document = find_ui_file(files, kDocumentPath);
  if (!document) return fail(kNoDocumentText);
  std::string& text = contents_[document - files.data()];
  auto injected = with_bridge_script(text);
  if (!injected) return fail(injected.error());
  text = std::move(injected).value();
  return done();
}

void UiFiles::serve(httplib::Response& res, std::string_view path) const {
  const EmbeddedFile* file = find_ui_file(files_, path);
  if (!file) return respond_text(res, 404, kNotFoundText);
  add_common_headers(res);
  res.set_header("Content-Security-Policy", policy_);
  respond(res, 200, std::string(content_type_for(file->path)).c_str(),
          contents_[file - files_.data()]);
}

void serve_local_file(httplib::Response& res, std::string_view url_path, std::string_view range,
                      const AssetScope& assets) {
  auto path = path_from_url_path(url_path);
  if (!path) return respond_text(res, 400, path.error());
  if (!assets.allows(path.value())) return respond_text(res, 403, kFileNotGrantedText);
  std::error_code error;
  const auto canonical = std::filesystem::canonical(path.value(), error);
  const auto size = error ? 0 : std::filesystem::file_size(canonical, error);
  auto file = std::make_shared<std::ifstream>();
  if (!error) {
    file->open(canonical, std::ios::binary);
    if (!*file) error = std::make_error_code(std::errc::permission_denied);
  }
  if (error) return respond_text(res, 404, kFileUnavailableText + error.message());

  const FileAnswer answer = plan_file_answer(size, range);
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  add_common_headers(res);
  const std::string type(content_type_for(canonical.string()));
  res.status = answer.status;
  if (answer.status == 416 || answer.length == 0) return res.set_content("", type);
  res.set_content_provider(answer.length, type,
                           [file, start = answer.offset](std::size_t offset, std::size_t length,
                                                         httplib::DataSink& sink) {
                             char piece[kFilePiece];
                             file->seekg(static_cast<std::streamoff>(start + offset));
                             file->read(piece,
                                        static_cast<std::streamsize>(std::min(length, kFilePiece)));
                             const auto got = static_cast<std::size_t>(file->gcount());
                             return got > 0 && sink.write(piece, got);
                           });
}

}  // namespace ondalume::web
