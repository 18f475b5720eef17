#include "update/package.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>

#include "update/messages.hpp"

namespace ondalume::update {
namespace {

constexpr std::size_t kBlock = 512;
// A limit on what the archive unpacks to, so a small package cannot fill the memory.
constexpr std::uint64_t kLargestContent = 1024ull << 20;

Failure package_failure(const std::string& cause) {
  return fail(messages::kBadPackage + cause);
}

Result<std::string> gunzip(std::string_view compressed) {
  if (compressed.size() > std::numeric_limits<uInt>::max())
    return package_failure(messages::too_large(kLargestContent));
  z_stream stream{};
  // 16 + MAX_WBITS: a gzip stream, its header and checksum checked.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
    return package_failure(messages::kPackageDamaged);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  std::array<char, 1 << 16> buffer;
  for (int result = Z_OK; result != Z_STREAM_END;) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    // Once the input runs out before the stream's end, zlib answers Z_BUF_ERROR: a cut archive.
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - stream.avail_out);
    std::string cause;
    if (result != Z_OK && result != Z_STREAM_END)
      cause = messages::kPackageDamaged;
    else if (out.size() > kLargestContent)
      cause = messages::too_large(kLargestContent);
    if (!cause.empty()) {
      inflateEnd(&stream);
      return package_failure(cause);
    }
  }
  inflateEnd(&stream);
  return out;
}

// A NUL-terminated text field of a tar header.
std::string field(std::string_view header, std::size_t offset, std::size_t length) {
  std::string_view text = header.substr(offset, length);
  return std::string(text.substr(0, text.find('\0')));
}

bool octal(std::string_view header, std::size_t offset, std::size_t length, std::uint64_t& value) {
  value = 0;
  bool digits = false;
  for (char c : header.substr(offset, length)) {
    if (c == '\0' || c == ' ') {
      if (digits) break;
      continue;
    }
    if (c < '0' || c > '7') return false;
    value = value * 8 + static_cast<std::uint64_t>(c - '0');
    digits = true;
  }
  return digits;
}

}  // namespace

Result<std::vector<PackagedProgram>> read_update_package(std::string_view archive) {
  auto tar = gunzip(archive);
  if (!tar) return fail(tar.error());
  std::string_view rest = tar.value();
  std::vector<PackagedProgram> found;
  while (rest.size() >= kBlock) {
    std::string_view header = rest.substr(0, kBlock);
    if (std::all_of(header.begin(), header.end(), [](char c) { return c == '\0'; }))
      break;  // the end
    std::uint64_t size = 0;
    if (!octal(header, 124, 12, size) || size > rest.size() - kBlock)
      return package_failure(messages::kPackageDamaged);
    const char type = header[156];
    std::string name = field(header, 0, 100);
    if (header.substr(257, 5) == "ustar") {
      std::string prefix = field(header, 345, 155);
      if (!prefix.empty()) name = prefix + "/" + name;
    }
    std::string_view content = rest.substr(kBlock, size);
    rest.remove_prefix(
        std::min<std::size_t>(rest.size(), kBlock + (size + kBlock - 1) / kBlock * kBlock));

    if (type == 'x' || type == 'g') continue;  // pax attributes (times, owners): not needed
    while (name.starts_with("./")) name.erase(0, 2);
    if (type == '5' && (name.empty() || name == "." || name == "./")) continue;  // the top folder
    const bool known = std::any_of(std::begin(kPackagePrograms), std::end(kPackagePrograms),
                                   [&name](const char* program) { return name == program; });
    const bool regular = type == '0' || type == '\0';
    if (!known || !regular) return package_failure(messages::kPackageUnexpectedEntry + name);
    if (std::any_of(found.begin(), found.end(),
                    [&name](const PackagedProgram& p) { return p.name == name; }))
      return package_failure(messages::kPackageUnexpectedEntry + name);
    found.push_back({name, std::string(content)});
  }
  std::vector<PackagedProgram> ordered;
  for (const char* program : kPackagePrograms) {
    auto it = std::find_if(found.begin(), found.end(),
                           [program](const PackagedProgram& p) { return p.name == program; });
    if (it == found.end())
      return package_failure(messages::kPackageMissingProgram + std::string(program));
    ordered.push_back(std::move(*it));
  }
  return ordered;
}

}  // namespace ondalume::update
