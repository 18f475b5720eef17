// Which of the WebView2 windows' requests the host answers, and with what: the UI from its
// origin, granted files (Windows paths) from theirs, everything else refused or left alone.
#include "shell/windows/local_requests.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/utf8_path.hpp"
#include "shell/file_serving.hpp"
#include "shell/windows/browser_fallback.hpp"

using namespace ondalume;
using namespace ondalume::windows_host;
using Kind = LocalRequest::Kind;

namespace {

std::string kind_name(Kind kind) {
  switch (kind) {
    case Kind::UiFile:
      return "ui";
    case Kind::GrantedFile:
      return "file";
    case Kind::Refused:
      return "refused";
    case Kind::NotOurs:
      return "not ours";
  }
  return "?";
}

TEST(LocalRequests, TheUiOriginServesTheEmbeddedUiByPath) {
  const struct {
    const char* url;
    const char* kind;
    const char* ui_path;
  } cases[] = {
      {"https://ondalume.localhost/index.html?mini=1", "ui", "/index.html"},
      {"https://ondalume.localhost/assets/app.js#x", "ui", "/assets/app.js"},
      {"https://ondalume.localhost", "ui", "/"},
      // Look-alike hosts and other schemes are the web view's business, never ours.
      {"https://ondalume.localhost.example.com/index.html", "not ours", ""},
      {"http://ondalume.localhost/index.html", "not ours", ""},
      {"https://example.com/?u=https://ondalume.localhost/", "not ours", ""},
  };
  AssetScope nothing_granted;
  for (const auto& c : cases) {
    LocalRequest routed = route_local_request(c.url, nothing_granted);
    EXPECT_EQ(kind_name(routed.kind), c.kind) << c.url;
    EXPECT_EQ(routed.ui_path, c.ui_path) << c.url;
  }
}

// What the page's fileUrl makes of a path (its backslashes encoded) is what arrives.
TEST(LocalRequests, FilesComeOnlyByTheirExactGrantedPath) {
  const auto dir = std::filesystem::temp_directory_path() / "ondalume-local-requests";
  std::filesystem::create_directories(dir);
  const auto granted = dir / path_from_utf8(
                                 "R\xC3\xA1"
                                 "dio A\xC3\xA7\xC3\xA3o.mp3");
  const auto other = dir / "other.mp3";
  for (const auto& file : {granted, other}) std::ofstream(file) << "ID3";
  AssetScope scope;
  scope.grant(granted);

  auto url_of = [](const std::filesystem::path& path) {
    return std::string(kFilesOrigin) + url_path_for(path);
  };
  LocalRequest routed = route_local_request(url_of(granted), scope);
  ASSERT_EQ(kind_name(routed.kind), "file");
  EXPECT_EQ(routed.file, granted);

  const std::string refused[] = {
      url_of(other),                                   // not granted
      url_of(dir / "sub" / ".." / "other.mp3"),        // climbing
      std::string(kFilesOrigin) + "/other.mp3",        // not a full path
      std::string(kFilesOrigin) + "/C%3A%5Ca%00.mp3",  // NUL
      std::string(kFilesOrigin) + "/C%3A%5Ca%2",       // broken escape
      std::string(kFilesOrigin) + "/",
  };
  for (const auto& url : refused)
    EXPECT_EQ(kind_name(route_local_request(url, scope).kind), "refused") << url;
  std::filesystem::remove_all(dir);
}

TEST(LocalRequests, HeadersGoToTheWebViewAsCrlfLines) {
  EXPECT_EQ(header_block({{"Content-Type", "audio/mpeg"}, {"Accept-Ranges", "bytes"}}),
            "Content-Type: audio/mpeg\r\nAccept-Ranges: bytes");
  EXPECT_EQ(header_block({}), "");
}

TEST(BrowserFallback, TakesOnlyALoopbackAddressFromTheWebShellsLine) {
  auto address = web_shell_address("http://127.0.0.1:5173/?k=abc\r\n");
  ASSERT_TRUE(address) << address.error();
  EXPECT_EQ(address.value(), "http://127.0.0.1:5173/?k=abc");
  for (const char* line : {"", "ondalume: erro\n", "http://example.com/", "file:///C:/x"})
    EXPECT_FALSE(web_shell_address(line)) << line;
}

}  // namespace
