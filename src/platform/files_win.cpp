#include <windows.h>

#include <algorithm>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "platform/files.hpp"
#include "platform/windows_text.hpp"

namespace ondalume {

namespace {

namespace fs = std::filesystem;

// Closes a file handle on every way out.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  bool close() {
    if (!valid()) return true;
    return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
  }

 private:
  HANDLE handle_;
};

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Copies `source` from `offset` to its end onto `out`; the number of bytes copied.
std::optional<std::uint64_t> copy_rest(HANDLE source, std::uint64_t offset, HANDLE out) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(source, position, nullptr, FILE_BEGIN)) return std::nullopt;
  std::vector<char> buffer(1 << 20);
  std::uint64_t copied = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
      return std::nullopt;
    if (got == 0) return copied;
    if (!write_all(out, {buffer.data(), got})) return std::nullopt;
    copied += got;
  }
}

// A name beside `folder`'s others that no file has yet: `prefix` and six random letters,
// created empty (CREATE_NEW fails when the name is taken, so two programs never share one).
Result<fs::path> create_new_file(const fs::path& folder, const std::wstring& prefix) {
  static thread_local std::mt19937 random{std::random_device{}()};
  static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[random() % 36];
    fs::path candidate = folder / name;
    FileHandle file(CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) return candidate;
    if (GetLastError() != ERROR_FILE_EXISTS) return fail(last_windows_error());
  }
  return fail(windows_error_text(ERROR_FILE_EXISTS));
}

// Windows knows one permission of ours: a file without the owner's write permission is
// read-only.
Status apply_permissions(const fs::path& file, fs::perms permissions) {
  std::error_code error;
  fs::permissions(file, permissions, error);
  if (error) return fail(error.message());
  return done();
}

}  // namespace

bool can_write_in(const fs::path& folder) {
  // Access lists decide, and only trying tells: a file made and removed again.
  auto probe = create_new_file(folder, L".ondalume-");
  if (!probe) return false;
  DeleteFileW(probe.value().c_str());
  return true;
}

Result<fs::path> create_unique_file(const fs::path& folder, const std::string& prefix) {
  return create_new_file(folder, wide_from_utf8(prefix));
}

Status write_durably(const fs::path& file, std::string_view bytes, fs::perms permissions) {
  FileHandle out(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.valid()) return fail(last_windows_error());
  if (!write_all(out.get(), bytes) || !FlushFileBuffers(out.get()) || !out.close())
    return fail(last_windows_error());
  return apply_permissions(file, permissions);
}

// Windows has no exchange of two names in one step: `b`'s file is kept under a third name
// while `a`'s takes its place, then takes `a`'s name. Should the last step fail, `b` already
// holds `a`'s file and the third name is put back as `b`'s.
Status exchange_files(const fs::path& a, const fs::path& b) {
  fs::path kept = b;
  kept += L".ondalume-swap";
  if (!MoveFileExW(b.c_str(), kept.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail(last_windows_error());
  if (!MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_WRITE_THROUGH)) {
    std::string cause = last_windows_error();
    MoveFileExW(kept.c_str(), b.c_str(), MOVEFILE_WRITE_THROUGH);
    return fail(cause);
  }
  if (!MoveFileExW(kept.c_str(), a.c_str(), MOVEFILE_WRITE_THROUGH)) {
    std::string cause = last_windows_error();
    MoveFileExW(b.c_str(), a.c_str(), MOVEFILE_WRITE_THROUGH);
    MoveFileExW(kept.c_str(), b.c_str(), MOVEFILE_WRITE_THROUGH);
    return fail(cause);
  }
  return done();
}

Status replace_file_head(const fs::path& file, std::string_view head, std::uint64_t keep_from,
                         std::string_view changed_cause) {
  FileHandle source(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!source.valid()) return fail(last_windows_error());
  LARGE_INTEGER size{};
  GetFileSizeEx(source.get(), &size);
  auto temporary =
      create_new_file(file.parent_path(), L"." + file.filename().wstring() + L".marcas-");
  if (!temporary) return fail(temporary.error());
  std::string cause;
  {
    FileHandle out(CreateFileW(temporary.value().c_str(), GENERIC_WRITE, 0, nullptr,
                               TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    auto copied = out.valid() && write_all(out.get(), head)
                      ? copy_rest(source.get(), keep_from, out.get())
                      : std::nullopt;
    if (!copied)
      cause = last_windows_error();
    else if (*copied + keep_from != static_cast<std::uint64_t>(size.QuadPart))
      cause = changed_cause;
    else if (!FlushFileBuffers(out.get()) || !out.close())
      cause = last_windows_error();
  }
  source.close();
  if (cause.empty() && !MoveFileExW(temporary.value().c_str(), file.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    cause = last_windows_error();
  if (!cause.empty()) {
    DeleteFileW(temporary.value().c_str());
    return fail(cause);
  }
  return done();
}

// NTFS journals its folder entries, and every rename above is written through.
void sync_folder(const fs::path&) {}

}  // namespace ondalume
