#pragma once
// Without the WebView2 runtime the UI opens in the user's browser, served by this program's
// own loopback web shell: `ondalume.exe --serve` as a child, which prints its address as its
// only line and ends with this process (a job object closes it however the host ends).
#include <windows.h>

#include <string>

#include "core/result.hpp"

namespace ondalume::windows_host {

inline constexpr const char* kRuntimeMissing =
    "Para abrir o Ondalume, instale o Microsoft Edge WebView2 Runtime.";
inline constexpr const char* kOpenInBrowser = "Abrir no navegador";

class BrowserFallback {
 public:
  BrowserFallback() = default;
  BrowserFallback(const BrowserFallback&) = delete;
  BrowserFallback& operator=(const BrowserFallback&) = delete;
  ~BrowserFallback();

  // Starts the web shell the first time, then opens its address in the default browser.
  Status open();

 private:
  Result<std::string> start_web_shell();

  HANDLE job_ = nullptr;
  HANDLE child_ = nullptr;
  std::string address_;
};

// The address line the web shell prints ("http://127.0.0.1:PORT/?k=SECRET"), without its line
// end; nothing else is taken for one.
Result<std::string> web_shell_address(std::string_view line);

}  // namespace ondalume::windows_host
