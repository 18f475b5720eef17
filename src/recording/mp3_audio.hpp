#pragma once
// MPEG audio frames as a recording holds them (Layer III, as the recorder's encoder writes
// them), read without decoding: how long the audio lasts and at which bit rate it runs.
#include <cstdint>
#include <istream>
#include <optional>

namespace ondalume {

struct Mp3Frame {
  std::size_t length = 0;  // bytes, header included
  int samples = 0;         // per channel
  int sample_rate = 0;
  int bitrate_kbps = 0;
  std::size_t side_info = 0;  // bytes between the header and the frame's data
};

// The frame whose 4-byte header starts at `bytes`, or nothing when these bytes are no
// Layer III header.
std::optional<Mp3Frame> mp3_frame(const unsigned char* bytes);

// Seconds of audio in the frames from `offset` to the end of `in`, counted frame by frame
// (bytes between frames are skipped; a Xing or Info header frame holds no audio). A file
// cut short mid-frame counts up to its last whole frame.
double mp3_audio_seconds(std::istream& in, std::uint64_t offset);

}  // namespace ondalume
