#include "update/package.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "update/messages.hpp"

namespace ondalume::update {
namespace {

constexpr std::size_t kBlock = 512;
// A limit on what the archive unpacks to, so a small package cannot fill the memory.
constexpr std::uint64_t kLargestContent = 1024ull << 20;

Failure package_failure(const std::string& cause) { return fail(messages::kBadPackage + cause); }

Result<std::string> gunzip(std::string_view compressed) {
  GConverter* inflater = G_CONVERTER(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP));
  std::string out;
  std::array<char, 1 << 16> buffer;
  std::size_t at = 0;
  for (;;) {
    gsize read = 0, written = 0;
    GError* error = nullptr;
    GConverterResult result = g_converter_convert(
        inflater, compressed.data() + at, compressed.size() - at, buffer.data(), buffer.size(),
        G_CONVERTER_INPUT_AT_END, &read, &written, &error);
    if (result == G_CONVERTER_ERROR) {
      std::string cause = error->message;
      g_error_free(error);
      g_object_unref(inflater);
      return package_failure(cause);
    }
    at += read;
    out.append(buffer.data(), written);
    if (out.size() > kLargestContent) {
      g_object_unref(inflater);
      return package_failure(messages::too_large(kLargestContent));
    }
    if (result == G_CONVERTER_FINISHED) break;
  }
  g_object_unref(inflater);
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
    if (std::all_of(header.begin(), header.end(), [](char c) { return c == '\0'; })) break;  // the end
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
    rest.remove_prefix(std::min<std::size_t>(rest.size(), kBlock + (size + kBlock - 1) / kBlock * kBlock));

    if (type == 'x' || type == 'g') continue;  // pax attributes (times, owners): not needed
    while (name.starts_with("./")) name.erase(0, 2);
    if (type == '5' && (name.empty() || name == "." || name == "./")) continue;  // the top folder
    const bool known = std::any_of(std::begin(kPackagePrograms), std::end(kPackagePrograms),
                                   [&name](const char* program) { return name == program; });
    const bool regular = type == '0' || type == '\0';
    if (!known || !regular) return package_failure(messages::kPackageUnexpectedEntry + name);
    if (std::any_of(found.begin(), found.end(), [&name](const PackagedProgram& p) { return p.name == name; }))
      return package_failure(messages::kPackageUnexpectedEntry + name);
    found.push_back({name, std::string(content)});
  }
  std::vector<PackagedProgram> ordered;
  for (const char* program : kPackagePrograms) {
    auto it = std::find_if(found.begin(), found.end(), [program](const PackagedProgram& p) { return p.name == program; });
    if (it == found.end()) return package_failure(messages::kPackageMissingProgram + std::string(program));
    ordered.push_back(std::move(*it));
  }
  return ordered;
}

}  // namespace ondalume::update
