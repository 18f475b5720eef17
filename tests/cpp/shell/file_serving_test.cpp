// Local file addresses and range requests, shared by both shells.
#include "shell/file_serving.hpp"

#include <gtest/gtest.h>

#include "core/utf8_path.hpp"

using namespace ondalume;

TEST(FileRanges, OneRangeIsHonouredAnythingElseGetsTheWholeFile) {
  const struct {
    std::uint64_t size;
    std::string_view range;
    int status;
    std::uint64_t offset, length;
    std::string_view content_range;
  } cases[] = {
      {1000, "", 200, 0, 1000, ""},
      {1000, "bytes=0-99", 206, 0, 100, "bytes 0-99/1000"},
      {1000, "bytes=900-", 206, 900, 100, "bytes 900-999/1000"},
      {1000, "bytes=990-5000", 206, 990, 10, "bytes 990-999/1000"},
      {1000, "bytes=-100", 206, 900, 100, "bytes 900-999/1000"},
      {1000, "bytes=-5000", 206, 0, 1000, "bytes 0-999/1000"},
      {1000, "Bytes=0-0", 206, 0, 1, "bytes 0-0/1000"},
      {1000, "bytes=1000-", 416, 0, 0, "bytes */1000"},
      {1000, "bytes=-0", 416, 0, 0, "bytes */1000"},
      {0, "bytes=0-", 416, 0, 0, "bytes */0"},
      {1000, "bytes=5-2", 200, 0, 1000, ""},      // last before first: ignored
      {1000, "bytes=0-1,5-6", 200, 0, 1000, ""},  // several ranges: whole file
      {1000, "items=0-1", 200, 0, 1000, ""},
      {1000, "bytes=x-1", 200, 0, 1000, ""},
      {1000, "bytes=99999999999999999999999-", 200, 0, 1000, ""},
  };
  for (const auto& c : cases) {
    FileAnswer answer = plan_file_answer(c.size, c.range);
    EXPECT_EQ(answer.status, c.status) << c.range;
    EXPECT_EQ(answer.offset, c.offset) << c.range;
    EXPECT_EQ(answer.length, c.length) << c.range;
    std::string content_range;
    bool accepts_ranges = false;
    for (const auto& [name, value] : answer.headers) {
      if (name == "Content-Range") content_range = value;
      if (name == "Accept-Ranges") accepts_ranges = value == "bytes";
    }
    EXPECT_EQ(content_range, c.content_range) << c.range;
    EXPECT_TRUE(accepts_ranges);
  }
}

// A folder of this system's own form, as the recordings folder is named on it.
#ifdef _WIN32
constexpr std::string_view kFolder = "C:\\Users\\ana\\Downloads\\Ondalume\\";
#else
constexpr std::string_view kFolder = "/home/ana/Downloads/Ondalume/";
#endif

TEST(FileAddresses, PathsRoundTripThroughTheirAddress) {
  const std::filesystem::path odd =
      path_from_utf8(std::string(kFolder) + "Rádio 98,5 #1 100%?.mp3");
  const std::string address = url_path_for(odd);
  EXPECT_EQ(address.front(), '/');
  EXPECT_EQ(address.find_first_of(" #?,\\:"), std::string::npos) << address;
  auto back = path_from_url_path(address);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), odd);
  EXPECT_EQ(utf8_of_path(back.value()), utf8_of_path(odd));  // UTF-8, not the ANSI code page
}

// What a page's fileUrl sends: each piece between '/' encoded, an encoded separator kept as a
// character (and so refused on Windows, where it separates).
TEST(FileAddresses, OnlyPlainAbsolutePathsOfThisSystemAreTaken) {
  const struct {
    std::string_view address;
    std::string_view path;  // "" when refused
  } cases[] = {
#ifdef _WIN32
      {"/C%3A%5CUsers%5Cana%5Ca%20b.mp3", "C:\\Users\\ana\\a b.mp3"},
      {"/Z%3A/tmp%5Cgrav/a.mp3", "Z:/tmp\\grav/a.mp3"},  // both separators, as Windows reads them
      {"/C%3A%5Ca%2520b.mp3", "C:\\a%20b.mp3"},          // decoded once only
      {"/home/ana/a.mp3", ""},                           // no drive
      {"/C%3A", ""},
      {"/C%3A%5C", ""},
      {"/C%3Aa.mp3", ""},  // relative to the drive's current folder
      {"/%5C%5Cserver%5Cshare%5Ca.mp3", "\\\\server\\share\\a.mp3"},  // a network share
      {"/%5C%5C%3F%5CC%3A%5Ca.mp3", ""},  // the "\\?\" and "\\.\" device namespaces
      {"/%5C%5C.%5Cpipe%5Cx", ""},
      {"/%5C%5C%5Cshare%5Ca.mp3", ""},  // no server
      {"/%5C%5Cserver%5Cshare%5Ca.mp3%3As", ""},
      {"/C%3A%5Ca%5C..%5Cb.mp3", ""},
      {"/C%3A%5Ca%5C.%5Cb.mp3", ""},
      {"/C%3A%5Ca%5C%5Cb.mp3", ""},
      {"/C%3A%5Ca.mp3%3Astream", ""},  // an alternate data stream
      {"/C%3A%5Ca%2Fb.mp3", ""},
      {"/C%3A%5Ca%00.mp3", ""},
#else
      {"/home/ana/a%20b.mp3", "/home/ana/a b.mp3"},
      {"/home/ana/a%2520b.mp3", "/home/ana/a%20b.mp3"},   // decoded once only
      {"/home/ana/a%5Cb%3A.mp3", "/home/ana/a\\b:.mp3"},  // ordinary characters here
      {"/tmp//file.mp3", ""},
      {"/tmp/../etc/passwd", ""},
      {"/tmp/./file.mp3", ""},
      {"/tmp/%2e%2e/etc/passwd", ""},
      {"/tmp%2Fetc/passwd", ""},
      {"/tmp/%2fetc", ""},
      {"/tmp/a%00.mp3", ""},
#endif
      {"relative/file.mp3", ""},
      {"", ""},
      {"/", ""},
      {"/tmp/%zz.mp3", ""},
      {"/tmp/a%4", ""},
  };
  for (const auto& c : cases) {
    auto path = path_from_url_path(c.address);
    if (c.path.empty()) {
      ASSERT_FALSE(path.ok()) << c.address;
      EXPECT_EQ(path.error(), kFileAddressInvalid);
    } else {
      ASSERT_TRUE(path.ok()) << c.address;
      EXPECT_EQ(utf8_of_path(path.value()), c.path);
    }
  }
}

TEST(FileTypes, ByExtensionIgnoringCase) {
  EXPECT_EQ(content_type_for("/r/Gravacao.MP3"), "audio/mpeg");
  EXPECT_EQ(content_type_for("/assets/app-1a2b.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("/index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(content_type_for("/covers/abc.jpg"), "image/jpeg");
  EXPECT_EQ(content_type_for("/folder.d/no_extension"), "application/octet-stream");
}
