#pragma once
// WebView2Loader.dll from beside the program: the SDK's static loader is built for Microsoft's
// compiler, so the DLL is loaded at run time instead, and its absence (or the runtime's) is an
// answer, not a failure to start.
#include <windows.h>
// The SDK's header.
#include <WebView2.h>

namespace ondalume::windows_host {

using CreateEnvironmentFn = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// The loader's environment factory when both the loader and an installed WebView2 runtime are
// there; null otherwise.
CreateEnvironmentFn find_webview2();

}  // namespace ondalume::windows_host
