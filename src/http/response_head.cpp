#include "http/response_head.hpp"

namespace ondalume {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view trim_blanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void ResponseHead::add_line(std::string_view line) {
  auto colon = line.find(':');
  if (colon != std::string_view::npos)
    headers.emplace_back(std::string(trim_blanks(line.substr(0, colon))),
                         std::string(trim_blanks(line.substr(colon + 1))));
}

const std::string* ResponseHead::find(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (same_name(key, name)) return &value;
  return nullptr;
}

}  // namespace ondalume
