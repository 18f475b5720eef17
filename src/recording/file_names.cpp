#include "recording/file_names.hpp"

#include <cctype>

#include "platform/local_time.hpp"
#include "text/song_text.hpp"

namespace ondalume {

std::string with_cause(std::string_view prefix, std::string_view cause) {
  std::string text(prefix);
  text += ": ";
  text += cause;
  return text;
}

bool names_regular_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool has_mp3_extension(const std::filesystem::path& path) {
  const std::string name = utf8_of_path(path.filename());
  auto dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot != 4) return false;
  std::string lower;
  for (char c : name.substr(dot))
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == ".mp3";
}

std::string name_stem(const std::filesystem::path& path) {
  const std::string name = utf8_of_path(path.filename());
  return name.substr(0, name.rfind('.'));
}

std::string safe_name_part(std::string_view raw) {
  static constexpr std::u32string_view kReserved = U"<>:\"/\\|?*";
  std::string safe;
  for (std::size_t at = 0; at < raw.size();) {
    const char32_t c = read_code_point(raw, at).value;
    bool control = c < 32 || (c >= 127 && c <= 159);
    bool reserved = kReserved.find(c) != std::u32string_view::npos;
    append_utf8(safe, control || reserved ? U'_' : c);
  }
  std::string text = trim_unicode_space(safe);
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string station_part(std::string_view radio_name) {
  std::string part = safe_name_part(radio_name);
  return part.empty() ? "Radio" : part;
}

std::string local_time_text(std::time_t time, const char* pattern) {
  const std::tm local = ondalume::local_time(time);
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
    auto candidate = folder / path_from_utf8(stem + suffix(i) + ".mp3");
    std::error_code error;
    auto status = std::filesystem::symlink_status(candidate, error);
    if (error || !std::filesystem::exists(status)) return candidate;
  }
  return std::nullopt;
}

}  // namespace ondalume
