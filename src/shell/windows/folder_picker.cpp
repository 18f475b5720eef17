/*
 * Shows the system's open dialog switched to folders and turns the chosen item into a UTF-8 path.
 * Each step runs only if the one before it succeeded, so a cancelled dialog and an item without a
 * file path both end as an empty optional.
 */
#include "shell/windows/folder_picker.hpp"

#include <shobjidl.h>

#include "platform/windows_text.hpp"

namespace ondalume::windows_host {

std::optional<std::string> pick_folder(HWND owner, const std::string& title) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog))))
    return std::nullopt;
  std::optional<std::string> chosen;
  DWORD options = 0;
  dialog->GetOptions(&options);
  // Added to the options the dialog already has, so its defaults stay in force.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(wide_from_utf8(title.empty() ? kPickFolderTitle : title).c_str());
  IShellItem* item = nullptr;
  if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
    PWSTR path = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      chosen = utf8_from_wide_replacing(path);
      // GetDisplayName allocates the text with COM's allocator and leaves it to the caller, so it
      // is freed once the UTF-8 copy exists.
      CoTaskMemFree(path);
    }
    item->Release();
  }
  dialog->Release();
  return chosen;
}

}  // namespace ondalume::windows_host
