#include "recording/mp3_audio.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ondalume {

namespace {

constexpr int kMpeg1Kbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kMpeg2Kbps[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};

bool is_xing_frame(const unsigned char* frame, const Mp3Frame& header, std::size_t available) {
  std::size_t at = 4 + header.side_info;
  if (available < at + 4) return false;
  return std::memcmp(frame + at, "Xing", 4) == 0 || std::memcmp(frame + at, "Info", 4) == 0;
}

}  // namespace

std::optional<Mp3Frame> mp3_frame(const unsigned char* b) {
  if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return std::nullopt;
  int version = (b[1] >> 3) & 3;  // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
  int layer = (b[1] >> 1) & 3;    // 1: Layer III
  int bitrate_index = b[2] >> 4;
  int rate_index = (b[2] >> 2) & 3;
  if (version == 1 || layer != 1 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
    return std::nullopt;
  bool mpeg1 = version == 3;
  bool mono = (b[3] >> 6) == 3;
  Mp3Frame frame;
  frame.bitrate_kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrate_index];
  frame.sample_rate = kMpeg1Rates[rate_index] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
  frame.samples = mpeg1 ? 1152 : 576;
  int padding = (b[2] >> 1) & 1;
  frame.length =
      static_cast<std::size_t>(mpeg1 ? 144 : 72) * frame.bitrate_kbps * 1000 / frame.sample_rate +
      padding;
  frame.side_info = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return frame;
}

double mp3_audio_seconds(std::istream& in, std::uint64_t offset) {
  constexpr std::size_t kChunk = 1 << 20;
  std::vector<unsigned char> buffer;
  buffer.reserve(kChunk + 4096);
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  std::size_t at = 0;  // within `buffer`
  bool at_end = false;
  std::uint64_t samples = 0;
  int sample_rate = 0;
  bool first = true;
  while (true) {
    // Keep at least one largest frame in the buffer ahead of `at`, reading on as needed.
    if (!at_end && buffer.size() - at < 4096) {
      buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(at));
      at = 0;
      std::size_t kept = buffer.size();
      buffer.resize(kept + kChunk);
      in.read(reinterpret_cast<char*>(buffer.data() + kept), static_cast<std::streamsize>(kChunk));
      buffer.resize(kept + static_cast<std::size_t>(in.gcount()));
      at_end = in.gcount() == 0 || in.eof();
    }
    std::size_t available = buffer.size() - at;
    if (available < 4) break;
    auto frame = mp3_frame(buffer.data() + at);
    if (!frame) {
      ++at;
      continue;
    }
    // More than a largest frame is buffered until the end, so this is a last frame cut short.
    if (frame->length > available) break;
    if (!(first && is_xing_frame(buffer.data() + at, *frame, available))) {
      samples += static_cast<std::uint64_t>(frame->samples);
      if (sample_rate == 0) sample_rate = frame->sample_rate;
    }
    first = false;
    at += frame->length;
  }
  return sample_rate ? static_cast<double>(samples) / sample_rate : 0.0;
}

}  // namespace ondalume
