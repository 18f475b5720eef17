// Reading the update manifest: what is offered, and which manifests are errors.
#include "update/manifest.hpp"

#include <gtest/gtest.h>

#include "update/messages.hpp"

using namespace ondalume::update;
namespace msg = ondalume::update::messages;

namespace {
// The parsed result is dereferenced unchecked, so this text must stay a valid version. The tests
// below pass it as the running version: 0.2.9 and 0.3.0 count as newer, while 0.2.8, 0.2.7 and
// 0.2.8-rc.1 do not.
const Version kCurrent = *parse_version("0.2.8");
}

TEST(Manifest, OffersANewerVersionWithItsPackage) {
  auto offer = read_manifest(R"({
      "version": "0.3.0", "notes": "Gravacoes mais rapidas", "pub_date": "2026-12-01T10:00:00Z",
      "platforms": {
        "windows-x86_64": {"url": "https://x/win.exe", "signature": "d2lu"},
        "linux-x86_64": {"url": "https://x/ondalume", "signature": "bGludXg="}
      }})",
                             kCurrent, kLinuxKeys);
  ASSERT_TRUE(offer.ok()) << offer.error();
  // Two layers to check: ok() says the manifest could be read, and the value inside is empty when
  // there is nothing newer to offer.
  ASSERT_TRUE(offer.value());
  EXPECT_EQ(offer.value()->version, "0.3.0");
  EXPECT_EQ(offer.value()->notes, "Gravacoes mais rapidas");
  EXPECT_EQ(offer.value()->pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(offer.value()->url, "https://x/ondalume");
  EXPECT_EQ(offer.value()->signature, "bGludXg=");

  // Notes are optional; the installer-specific key stands in for the plain one.
  auto fallback = read_manifest(
      R"({"version": "0.2.9", "notes": 5, "platforms": {"linux-x86_64-executable": {"url": "u", "signature": "s"}}})",
      kCurrent, kLinuxKeys);
  // The error is streamed only when there is one, since a result can be ok and still hold no
  // offer.
  ASSERT_TRUE(fallback.ok() && fallback.value()) << (fallback.ok() ? "" : fallback.error());
  EXPECT_EQ(fallback.value()->url, "u");
  // The number 5 given as notes counts as no notes; it does not spoil the offer.
  EXPECT_FALSE(fallback.value()->notes);
}

TEST(Manifest, TheWindowsBuildTakesTheInstallerUnderItsOwnKeys) {
  // The plain key wins over the installer-specific one; the other system's entry never counts.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"windows-x86_64": {"url": "plain.exe", "signature": "s"},
           "windows-x86_64-nsis": {"url": "nsis.exe", "signature": "s"}})",
       "plain.exe"},
      {R"({"windows-x86_64": "setup.exe", "windows-x86_64-nsis": {"url": "nsis.exe", "signature": "s"},
           "linux-x86_64": {"url": "linux.tar.gz", "signature": "s"}})",
       "nsis.exe"},
      {R"({"linux-x86_64": {"url": "linux.tar.gz", "signature": "s"}})", ""},
  };
  // An empty url marks the case that must fail. In the second case the plain key holds a string
  // instead of an object, so it is passed over and the nsis entry is taken.
  for (const auto& [platforms, url] : cases) {
    const std::string json = std::string(R"({"version": "0.3.0", "platforms": )") + platforms + "}";
    auto offer = read_manifest(json, kCurrent, kWindowsKeys);
    if (url.empty()) {
      ASSERT_FALSE(offer.ok()) << json;
      // The error names the plain key, even though the installer-specific one was looked for as
      // well.
      EXPECT_EQ(offer.error(), std::string(msg::kManifestWithoutPlatform) + "windows-x86_64");
      continue;
    }
    ASSERT_TRUE(offer.ok() && offer.value()) << json;
    EXPECT_EQ(offer.value()->url, url);
  }
#ifdef _WIN32
  EXPECT_STREQ(kThisPlatform.key, "windows-x86_64");
#else
  EXPECT_STREQ(kThisPlatform.key, "linux-x86_64");
#endif
}

TEST(Manifest, OffersNothingWhenTheVersionIsNotNewer) {
  // None of these has a usable platform entry, yet none is an error: the version decides first,
  // and the platforms matter only for a newer one. A pre-release such as 0.2.8-rc.1 ranks below
  // 0.2.8.
  for (const char* json : {R"({"version": "0.2.8", "platforms": {}})", R"({"version": "0.2.7"})",
                           R"({"version": "0.2.8-rc.1", "platforms": {"linux-x86_64": {}}})"}) {
    auto offer = read_manifest(json, kCurrent, kLinuxKeys);
    ASSERT_TRUE(offer.ok()) << json << ": " << offer.error();
    EXPECT_FALSE(offer.value()) << json;
  }
}

TEST(Manifest, ReportsBrokenManifestsOfANewerVersion) {
  // Shared by the cases with no platforms at all, with only the other system's entry, and with an
  // entry that is a string instead of an object.
  const std::string no_platform = std::string(msg::kManifestWithoutPlatform) + "linux-x86_64";
  const std::pair<const char*, std::string> cases[] = {
      {R"([{"version": "0.3.0"}])", msg::kManifestNotObject},
      {R"({"platforms": {}})", msg::kManifestWithoutVersion},
      {R"({"version": 3})", msg::kManifestWithoutVersion},
      {R"({"version": "latest"})", std::string(msg::kManifestBadVersion) + "latest"},
      {R"({"version": "0.3.0"})", no_platform},
      {R"({"version": "0.3.0", "platforms": {"windows-x86_64": {"url": "u", "signature": "s"}}})",
       no_platform},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": "https://x/ondalume"}})", no_platform},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
       msg::kManifestWithoutUrl},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"url": "", "signature": "s"}}})",
       msg::kManifestWithoutUrl},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"url": "u"}}})",
       msg::kManifestWithoutSignature},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"url": "u", "signature": null}}})",
       msg::kManifestWithoutSignature},
  };
  // The whole message is compared, so each case must fail for its own reason. An empty url counts
  // as a missing one, and a null signature as none.
  for (const auto& [json, error] : cases) {
    auto offer = read_manifest(json, kCurrent, kLinuxKeys);
    ASSERT_FALSE(offer.ok()) << json;
    EXPECT_EQ(offer.error(), error) << json;
  }

  // The second text is well-formed JSON, but 1e999 overflows a double; it must come back as an
  // error like the HTML page does, not as an exception.
  for (const char* text : {"<html>404</html>", R"({"version": "0.3.0", "size": 1e999})"}) {
    auto not_json = read_manifest(text, kCurrent, kLinuxKeys);
    ASSERT_FALSE(not_json.ok()) << text;
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the given text.
    EXPECT_EQ(not_json.error().rfind(msg::kManifestNotJson, 0), 0u) << not_json.error();
    EXPECT_GT(not_json.error().size(),
              std::string(msg::kManifestNotJson).size());  // the parser's own words follow
  }
}
