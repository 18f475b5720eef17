#include "recording/file_names.hpp"

#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cctype>

#include "text/song_text.hpp"

namespace ondalume {

std::string with_cause(std::string_view prefix, std::string_view cause) {
  std::string text(prefix);
  text += ": ";
  text += cause;
  return text;
}

std::string valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string text;
  icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())))
      .toUTF8String(text);
  return text;
}

bool is_valid_utf8(std::string_view bytes) {
  int32_t length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes.data(), i, length, c);
    if (c < 0) return false;
  }
  return true;
}

bool names_regular_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool has_mp3_extension(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  auto dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot != 4) return false;
  std::string lower;
  for (char c : name.substr(dot))
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == ".mp3";
}

std::string name_stem(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  return name.substr(0, name.rfind('.'));
}

std::string safe_name_part(std::string_view raw) {
  static constexpr std::u32string_view kReserved = U"<>:\"/\\|?*";
  icu::UnicodeString name =
      icu::UnicodeString::fromUTF8(icu::StringPiece(raw.data(), static_cast<int32_t>(raw.size())));
  icu::UnicodeString safe;
  for (int32_t i = 0; i < name.length();) {
    UChar32 c = name.char32At(i);
    i += U16_LENGTH(c);
    bool control = c < 32 || (c >= 127 && c <= 159);
    bool reserved = kReserved.find(static_cast<char32_t>(c)) != std::u32string_view::npos;
    safe.append(control || reserved ? UChar32('_') : c);
  }
  std::string text;
  safe.toUTF8String(text);
  text = trim_unicode_space(text);
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string station_part(std::string_view radio_name) {
  std::string part = safe_name_part(radio_name);
  return part.empty() ? "Radio" : part;
}

std::string local_time_text(std::time_t time, const char* pattern) {
  std::tm local{};
  localtime_r(&time, &local);
  char text[64];
  std::strftime(text, sizeof text, pattern, &local);
  return text;
}

std::string recording_stem(std::string_view radio_name, std::time_t now) {
  return station_part(radio_name) + " - " + local_time_text(now, "%Y-%m-%d %H-%M");
}

std::optional<std::filesystem::path> first_free_mp3(const std::filesystem::path& folder,
                                                    const std::string& stem,
                                                    const std::function<std::string(int)>& suffix) {
  for (int i = 1; i <= 9999; ++i) {
    auto candidate = folder / (stem + suffix(i) + ".mp3");
    std::error_code error;
    auto status = std::filesystem::symlink_status(candidate, error);
    if (error || !std::filesystem::exists(status)) return candidate;
  }
  return std::nullopt;
}

}  // namespace ondalume
