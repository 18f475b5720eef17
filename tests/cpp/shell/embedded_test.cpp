// The embedded configuration: the UI files and their lookup rule, the policy header, the icon.
// Needs POSIX: Brotli's encoder and GLib, which only the Linux build links
#include <brotli/encode.h>
#include <glib.h>
#include <gtest/gtest.h>

#include "shell/embedded/assets.hpp"
#include "shell/embedded/config.hpp"

using namespace ondalume;

namespace {

std::vector<unsigned char> brotli(const std::string& text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

const std::vector<unsigned char> kPacked = brotli("x");
const EmbeddedFile kFiles[] = {
    {"/index.html", kPacked, 1},
    {"/about.html", kPacked, 1},
    {"/docs/index.html", kPacked, 1},
    {"/assets/app.js", kPacked, 1},
};

}  // namespace

TEST(UiFileLookup, EmptyExactHtmlIndexThenTheDocument) {
  const struct {
    std::string_view requested, found;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/assets/app.js", "/assets/app.js"},
      {"/about", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/assets/missing.js", "/index.html"},
      {"/ABOUT", "/index.html"},  // paths are case-sensitive
  };
  for (const auto& c : cases) {
    const EmbeddedFile* file = find_ui_file(kFiles, c.requested);
    ASSERT_NE(file, nullptr) << c.requested;
    EXPECT_EQ(file->path, c.found) << c.requested;
  }
  EXPECT_EQ(find_ui_file(std::span(kFiles).subspan(1), "/nowhere"), nullptr);
}

TEST(UiFileLookup, TheBuiltUiIsEmbeddedWholeAndItsDocumentIsTheProductPage) {
  auto files = embedded_ui_files();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    auto content = decompress(file);
    ASSERT_TRUE(content.ok()) << file.path;
    EXPECT_EQ(content.value().size(), file.size);
  }
  auto document = decompress(*find_ui_file(files, ""));
  ASSERT_TRUE(document.ok());
  EXPECT_NE(document.value().find("lang=\"pt-BR\""), std::string::npos);
  EXPECT_NE(document.value().find("<title>Ondalume</title>"), std::string::npos);
}

TEST(UiFileLookup, CorruptedBytesAreAnErrorNotGarbage) {
  std::vector<unsigned char> broken = kPacked;
  broken.back() ^= 0xff;
  EXPECT_FALSE(decompress(EmbeddedFile{"/x.js", broken, 1}).ok());
  EXPECT_FALSE(decompress(EmbeddedFile{"/x.js", kPacked, 2}).ok());  // wrong declared size
}

TEST(SecurityPolicy, DesktopHeaderUsesOurSchemesAndTheWebShellAddsItsOrigin) {
  const auto policy = build_app_config(default_endpoints()).policy;
  EXPECT_EQ(policy_header(policy),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' ondalume-asset: data: blob: https: http:; "
            "media-src 'self' ondalume-asset: blob: https: http:; "
            "connect-src ondalume-ipc: ondalume-ipc://localhost https: http:; "
            "font-src 'self' data:");
  const std::string web = policy_header(policy, "http://127.0.0.1:4321");
  EXPECT_NE(web.find("script-src 'self';"), std::string::npos);  // scripts stay own-only
  EXPECT_NE(
      web.find("img-src 'self' ondalume-asset: data: blob: https: http: http://127.0.0.1:4321;"),
      std::string::npos);
  EXPECT_NE(web.find("media-src 'self' ondalume-asset: blob: https: http: http://127.0.0.1:4321;"),
            std::string::npos);
  EXPECT_NE(web.find("connect-src ondalume-ipc: ondalume-ipc://localhost https: http: "
                     "http://127.0.0.1:4321;"),
            std::string::npos);
}

TEST(AppConfiguration, IdentityUpdaterAndPermissions) {
  Endpoints endpoints = default_endpoints();
  endpoints.update = "https://mirror.example/downloads/ondalume/latest.json";
  const AppConfig config = build_app_config(endpoints);
  EXPECT_EQ(config.identity.name, "Ondalume");
  EXPECT_EQ(config.identity.version, "0.2.8");
  EXPECT_EQ(config.identity.identifier, "br.com.ondalume.desktop");
  EXPECT_EQ(config.window_icon.size(), 4096u);
  EXPECT_EQ(config.updater.endpoint, endpoints.update);
  // Base64 of the two-line minisign public-key file: comment naming the key, then the key.
  EXPECT_EQ(config.updater.public_key.size(), 152u);
  gsize size = 0;
  guchar* decoded = g_base64_decode(config.updater.public_key.c_str(), &size);
  const std::string key_file(reinterpret_cast<char*>(decoded), size);
  g_free(decoded);
  EXPECT_EQ(key_file.rfind("untrusted comment: minisign public key ", 0), 0u) << key_file;
  EXPECT_EQ(std::count(key_file.begin(), key_file.end(), '\n'), 2);
  EXPECT_EQ(key_file.substr(key_file.find('\n') + 1, 2), "RW");  // Ed25519 key marker
  EXPECT_EQ(config.updater.install_mode, "passive");
  EXPECT_TRUE(config.capability.applies_to("mini"));
  EXPECT_TRUE(config.capability.grants("mini_player_action"));
  EXPECT_TRUE(config.capability.grants("get_recording"));
  EXPECT_TRUE(config.capability.grants("event:emit-to"));
  for (const char* window_change : {"window:show", "window:hide", "window:set-focus",
                                    "window:set-position", "window:set-always-on-top"})
    EXPECT_FALSE(config.capability.grants(window_change)) << window_change;
}
