// Needs POSIX: FFmpeg stand-ins as shell scripts, signals (recording_fixture.hpp)

// The title follower against loopback ICY streams: which titles become markers, where they
// are placed (the test's own clock stands for the recorded audio), and that it lets go of
// streams with nothing to follow.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "recording/title_follower.hpp"
#include "support/icy_server.hpp"

namespace recording_testing {
namespace {

using namespace std::chrono_literals;
using ondalume::SongMarker;
using ondalume::TitleFollower;
using testing_support::IcyBlock;
using testing_support::IcyServer;
using testing_support::IcyStream;

bool eventually(const std::function<bool()>& condition) {
  for (auto until = std::chrono::steady_clock::now() + 20s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms))
    if (condition()) return true;
  return condition();
}

IcyBlock title(const std::string& text) {
  return IcyBlock::text("StreamTitle='" + text + "';");
}

// Each reading of the clock is one second later: the n-th title seen stands at n - 1.
struct TickingClock {
  std::atomic<int> ticks{0};
  TitleFollower::RecordedSeconds seconds() {
    return [this] { return static_cast<double>(ticks++); };
  }
};

std::vector<std::string> raws(const std::vector<SongMarker>& markers) {
  std::vector<std::string> out;
  for (const auto& marker : markers) out.push_back(marker.raw);
  return out;
}

TEST(TitleFollower, EachNewTitleIsOneMarkerAtTheRecordedSecondItWasSeen) {
  IcyStream stream;
  stream.metaint = 64;
  stream.bytes_per_second = 64 * 1024;
  stream.blocks = {title("Artista Um - Primeira"),
                   title("Artista Um - Primeira"),  // sent again: the same song
                   IcyBlock::empty(),
                   title(""),  // a station that blanks its title between songs
                   title("Jo\xe3o & \"Banda\" - Can\xe7\xe3o d'\xe1gua"),  // windows-1252
                   title("Linha\tcom\ncontrole - Fim\x01"),
                   title("Só o título")};
  stream.stall_after = 64 * 40;  // then silent, the connection kept open
  IcyServer server(stream);
  TickingClock clock;
  TitleFollower follower(server.url(), clock.seconds());

  ASSERT_TRUE(eventually([&] { return follower.markers().size() == 4; }));
  follower.stop();  // returns although the stream has stalled

  auto markers = follower.markers();
  EXPECT_EQ(raws(markers),
            (std::vector<std::string>{"Artista Um - Primeira", "João & \"Banda\" - Canção d'água",
                                      "Linha com controle - Fim", "Só o título"}));
  EXPECT_DOUBLE_EQ(markers[0].start_seconds, 0);  // on air when the recording began
  EXPECT_DOUBLE_EQ(markers[1].start_seconds, 2);  // the third reading of the clock
  EXPECT_EQ(markers[1].artist, "João & \"Banda\"");
  EXPECT_EQ(markers[1].title, "Canção d'água");
  EXPECT_EQ(markers[3].artist, "");
  EXPECT_EQ(server.requests().front().header("icy-metadata"), "1");
}

TEST(TitleFollower, AStreamWithoutMetadataGivesNoMarkersAndIsLetGoAtOnce) {
  IcyStream stream;  // plain audio, no icy-metaint
  stream.bytes_per_second = 16000;
  IcyServer server(stream);
  TitleFollower follower(server.url(), [] { return 1.0; });
  ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));
  std::this_thread::sleep_for(1500ms);  // past the first retry, had there been one
  EXPECT_EQ(follower.connections(), 1);
  EXPECT_EQ(follower.bytes_received(), 0u);
  EXPECT_TRUE(follower.markers().empty());
}

TEST(TitleFollower, ADroppedConnectionIsOpenedAgainAndTheTitleStillOnAirIsNotRepeated) {
  IcyStream stream;
  stream.metaint = 32;
  stream.blocks = {title("A - Um")};
  stream.close_after = 32 * 4;
  IcyServer server(stream);
  TickingClock clock;
  TitleFollower follower(server.url(), clock.seconds());
  ASSERT_TRUE(eventually([&] { return follower.connections() >= 2 && clock.ticks >= 2; }));
  follower.stop();
  EXPECT_EQ(raws(follower.markers()), std::vector<std::string>{"A - Um"});
}

TEST(TitleFollower, AStationThatChangesItsTextEveryBlockKeepsTheFirstTwoThousand) {
  IcyStream stream;
  stream.metaint = 16;
  for (int i = 0; i < 2100; ++i)
    stream.blocks.push_back(title("Locutor - Aviso " + std::to_string(i)));
  stream.stall_after = 17 * 2200 + 100 * 2100;
  IcyServer server(stream);
  TickingClock clock;
  TitleFollower follower(server.url(), clock.seconds());
  ASSERT_TRUE(eventually([&] { return clock.ticks >= 2100; }));
  follower.stop();
  auto markers = follower.markers();
  ASSERT_EQ(markers.size(), 2000u);
  EXPECT_EQ(markers.back().raw, "Locutor - Aviso 1999");
  EXPECT_DOUBLE_EQ(markers.back().start_seconds, 1999);
}

}  // namespace
}  // namespace recording_testing
