#include "lookups/atomic_file.hpp"

#include <atomic>
#include <fstream>
#include <string>

#include "platform/program.hpp"

namespace ondalume {

bool write_file_atomically(const std::filesystem::path& file, std::string_view bytes) {
  namespace fs = std::filesystem;
  // Unique per process and call, so two calls writing the same file never share a temporary.
  static std::atomic<unsigned> counter{0};
  fs::path temporary = file;
  temporary += ".part-" + std::to_string(current_process_id()) + "-" + std::to_string(counter++);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, file, error);
  if (!error) return true;
  fs::remove(temporary, error);
  return false;
}

}  // namespace ondalume
