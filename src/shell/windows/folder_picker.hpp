#pragma once
// The system's folder picker (IFileOpenDialog in folder mode), modal to `owner`.
#include <windows.h>

#include <optional>
#include <string>

namespace ondalume::windows_host {

inline constexpr const char* kPickFolderTitle = "Escolher pasta de grava\u00e7\u00f5es";

// The chosen folder as UTF-8, or nothing when the user cancelled or the dialog failed.
// `title` empty: kPickFolderTitle.
std::optional<std::string> pick_folder(HWND owner, const std::string& title);

}  // namespace ondalume::windows_host
