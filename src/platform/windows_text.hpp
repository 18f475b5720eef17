#pragma once
// Windows' side of text: its API speaks UTF-16, the program UTF-8. For the `_win` files only.
#include <optional>
#include <string>
#include <string_view>

namespace ondalume {

// Ill-formed UTF-8 becomes U+FFFD.
std::wstring wide_from_utf8(std::string_view text);
// Nothing when `text` holds an unpaired surrogate.
std::optional<std::string> utf8_from_wide(std::wstring_view text);
// An unpaired surrogate becomes U+FFFD.
std::string utf8_from_wide_replacing(std::wstring_view text);
// Appends `arg` to a command line by the rules CommandLineToArgvW and the C runtime read it
// back with.
void append_quoted_argument(std::wstring& line, const std::wstring& arg);
// The system's message for an error code (GetLastError's), as UTF-8.
std::string windows_error_text(unsigned long code);
// The message for GetLastError() as it is now.
std::string last_windows_error();

}  // namespace ondalume
