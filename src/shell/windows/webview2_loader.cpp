/*
 * Loads the loader DLL by its full path in the program's folder, finds two functions in it by
 * name, and asks one for the runtime's version before giving out the other. The DLL stays loaded,
 * because the returned pointer leads into its code.
 */
#include "shell/windows/webview2_loader.hpp"

#include "platform/program.hpp"

namespace ondalume::windows_host {

CreateEnvironmentFn find_webview2() {
  auto folder = executable_dir();
  if (!folder) return nullptr;
  HMODULE loader = LoadLibraryW((*folder / L"WebView2Loader.dll").c_str());
  if (!loader) return nullptr;
  using VersionFn = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
  auto version = reinterpret_cast<VersionFn>(reinterpret_cast<void*>(
      GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
  auto create = reinterpret_cast<CreateEnvironmentFn>(
      reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
  // Only whether a version text exists counts; its content is not read. A function not found stops
  // the test before it would be called.
  LPWSTR found = nullptr;
  // Succeeds with no version when no runtime is installed.
  const bool runtime = version && create && SUCCEEDED(version(nullptr, &found)) && found;
  if (found) CoTaskMemFree(found);
  return runtime ? create : nullptr;
}

}  // namespace ondalume::windows_host
