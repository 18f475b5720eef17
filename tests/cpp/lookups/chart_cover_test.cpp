// Needs POSIX: the cover cache is placed through XDG_DATA_HOME (cover_fixture.hpp)

// The public chart's own picture of a song as its cover when MusicBrainz gives none: read
// from the chart the program held, the larger size first, kept in the cover cache like any
// other cover.
#include <map>

#include "chart_fixture.hpp"
#include "cover_fixture.hpp"
#include "lookups/daily_ranking.hpp"
#include "lookups/song_cover.hpp"
#include "text/cover_key.hpp"

using namespace chart_testing;
using namespace cover_testing;
using namespace std::chrono_literals;
using ondalume::find_song_cover;
using ondalume::get_top_songs;
namespace msg = ondalume::cover_messages;

namespace {

const std::string kArtist = "Anaís Carvalho";
const std::string kTitle = "Canção do Mar";
// Ends in a slash because the last part of the address names the size: the tests append
// 100x100bb.jpg or 500x500bb.jpg.
const std::string kPicture = "/image/thumb/Music126/v4/ab/cd/capa.jpg/";

// Pictures by path; anything else is 404.
TestServer picture_server(std::map<std::string, CoverReply> pictures) {
  // The handler keeps its own copy of the map, since it answers requests long after the parameter
  // is gone.
  return TestServer([pictures](const Request& r, Connection& c) {
    auto it = pictures.find(r.target);
    if (it == pictures.end()) {
      c.write(http_response(404, "", {}, "Not Found"));
      return;
    }
    // The content type is dereferenced without a check, so a reply put in the map must have one.
    c.write(http_response(it->second.status, it->second.body,
                          {{"Content-Type", *it->second.content_type}}));
  });
}

// The paths come in the order the server logged them, which lets a test check which size was asked
// for first.
std::vector<std::string> targets(const TestServer& server) {
  std::vector<std::string> out;
  for (const auto& r : server.requests()) out.push_back(r.target);
  return out;
}

}  // namespace

// Adds a chart server to the cover fixture. A test starts its picture server, calls hold_chart so
// that the program reads a chart pointing there, and only then asks for a cover.
class ChartCover : public CoverTest {
 protected:
  // The chart is read once, as the view does before it asks for covers.
  void hold_chart(const TestServer& pictures) {
    // The chart names only the 100x100 size. The 500x500 address that the tests expect is worked
    // out from it by the program.
    json with_picture = {{"artistName", kArtist},
                         {"name", kTitle},
                         {"artworkUrl100", pictures.base_url() + kPicture + "100x100bb.jpg"}};
    json without_picture = {{"artistName", "Outra Banda"}, {"name", "Sem Figura"}};
    json results = json::array({with_picture, without_picture});
    chart_.set(json{{"feed", {{"results", results}}}}.dump());
    ASSERT_TRUE(get_top_songs(chart_.endpoints()).ok());
  }

  ChartServer chart_;
};

TEST_F(ChartCover, TakesTheChartsPictureWhenMusicBrainzHasNone) {
  // An empty result list means that the search succeeds and finds nothing, which differs from a
  // search that fails.
  CoverServices services(search_answer(json::array()));
  // Only the larger size exists here, so a single logged request shows that it was tried first and
  // was enough.
  TestServer pictures = picture_server({{kPicture + "500x500bb.jpg", {.body = "large picture"}}});
  hold_chart(pictures);

  auto cover = find_song_cover(kArtist, kTitle, chart_.endpoints(services.endpoints()), assets_);
  ASSERT_TRUE(cover.ok()) << cover.error();
  ASSERT_TRUE(cover.value().has_value());
  EXPECT_FALSE(cover.value()->from_cache);
  fs::path file = cache_dir() / (ondalume::cover_key(kArtist, kTitle) + ".jpg");
  EXPECT_EQ(cover.value()->file_path, file.string());
  EXPECT_TRUE(assets_.allows(file));
  EXPECT_EQ(targets(pictures), (std::vector<std::string>{kPicture + "500x500bb.jpg"}));
  EXPECT_EQ(services.search.requests().size(), 1u);

  // a song the chart held without a picture, or never held, is no cover
  for (const char* title : {"Sem Figura", "Nunca Tocou"}) {
    // Finding no cover is a successful result with an empty value, not an error.
    auto none =
        find_song_cover("Outra Banda", title, chart_.endpoints(services.endpoints()), assets_);
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_FALSE(none.value().has_value()) << title;
  }
  // Still the one request from the first lookup, so neither of these two songs led to the picture
  // server.
  EXPECT_EQ(pictures.requests().size(), 1u);
}

TEST_F(ChartCover, FallsBackToTheSizeTheChartNamed) {
  CoverServices services(search_answer(json::array()));
  // The larger size is missing and gets a 404. The remaining one is sent as PNG under a .jpg
  // address, and the saved file's ending follows the content type.
  TestServer pictures =
      picture_server({{kPicture + "100x100bb.jpg", {.content_type = "image/png", .body = "png"}}});
  hold_chart(pictures);

  auto cover = find_song_cover(kArtist, kTitle, chart_.endpoints(services.endpoints()), assets_);
  ASSERT_TRUE(cover.ok()) << cover.error();
  ASSERT_TRUE(cover.value().has_value());
  EXPECT_TRUE(cover.value()->file_path.ends_with(".png"));
  EXPECT_EQ(targets(pictures),
            (std::vector<std::string>{kPicture + "500x500bb.jpg", kPicture + "100x100bb.jpg"}));
}

TEST_F(ChartCover, StandsInForAFailedSearchAndOtherwiseLeavesItsError) {
  TestServer failing_search(
      [](const Request&, Connection& c) { c.write(http_response(503, "", {}, "Unavailable")); });
  CoverServices archive(search_answer(json::array()));
  // Only the search address is replaced, so the failure can come from nowhere else in the cover
  // lookup.
  ondalume::Endpoints endpoints = archive.endpoints();
  endpoints.musicbrainz = failing_search.base_url();

  {
    TestServer pictures = picture_server({{kPicture + "500x500bb.jpg", {}}});
    hold_chart(pictures);
    auto cover = find_song_cover(kArtist, kTitle, chart_.endpoints(endpoints), assets_);
    ASSERT_TRUE(cover.ok()) << cover.error();
    EXPECT_TRUE(cover.value().has_value());
  }
  // The cover saved by the first half would otherwise be answered from the cache, and the second
  // half would never reach the failing search.
  fs::remove_all(cache_dir());
  {
    TestServer pictures = picture_server({});
    hold_chart(pictures);
    auto cover = find_song_cover(kArtist, kTitle, chart_.endpoints(endpoints), assets_);
    ASSERT_FALSE(cover.ok());
    // With no picture to be had, the caller gets the error of the search, not the 404 of the
    // picture server.
    EXPECT_EQ(cover.error(),
              std::string(msg::kSearchStatus) + "The requested URL returned error: 503");
    // Both sizes were tried, 500x500 and then 100x100, before the search error was given back.
    EXPECT_EQ(pictures.requests().size(), 2u);
  }
}

TEST_F(ChartCover, NeverAsksForThePictureWhenMusicBrainzHasACover) {
  CoverServices services(
      search_answer(json::array({recording(100, kTitle, json::array({release("r1", kTitle)}))})),
      {{"r1", {}}});
  TestServer pictures = picture_server({{kPicture + "500x500bb.jpg", {}}});
  // The chart does hold a picture that could be fetched, so the empty request log at the end shows
  // that the release's cover was preferred.
  hold_chart(pictures);
  auto cover = find_song_cover(kArtist, kTitle, chart_.endpoints(services.endpoints()), assets_);
  ASSERT_TRUE(cover.ok()) << cover.error();
  ASSERT_TRUE(cover.value().has_value());
  EXPECT_EQ(services.asked_releases(), (std::vector<std::string>{"r1"}));
  EXPECT_TRUE(pictures.requests().empty());
}
