/*
 * Plays a scripted ICY radio stream to clients of a test server: an HTTP head, then audio with
 * metadata blocks between stretches of it. Each connection runs serve_stream() with its own
 * BodyWriter, so each starts at the first byte of audio and the first block. BodyWriter lays out
 * the body in segments and hands it over in slices of whatever size the sender asks for, so pacing
 * and cut-offs may fall anywhere, even inside a block.
 */
#include "support/icy_server.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace testing_support {

namespace {

// A block's length byte counts units of 16 bytes, so 255 units, 4080 bytes, is the most it can
// announce.
constexpr size_t kMaxBlockBytes = 255 * 16;
constexpr size_t kWriteSize = 16384;
constexpr int kThrottleTickMs = 5;

bool same_name(std::string a, std::string b) {
  auto lower = [](std::string& s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  };
  lower(a);
  lower(b);
  return a == b;
}

std::string generated_audio() {
  std::string audio(4096, '\0');
  // Values run from 1 to 251 and are never zero, so audio cannot pass for the zero byte of an
  // empty block.
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i % 251 + 1);
  return audio;
}

std::string block_bytes(const IcyBlock& block) {
  // A given length byte is sent as it is, without padding or size check, so it can disagree with
  // the bytes that follow.
  if (block.length_byte) return std::string(1, static_cast<char>(*block.length_byte)) + block.bytes;
  if (block.bytes.size() > kMaxBlockBytes)
    throw std::invalid_argument("ICY block above 4080 bytes");
  // Rounds up to whole units: 20 bytes make (20 + 15) / 16 = 2 units, so the block is 1 + 32 bytes
  // with zeros at the end.
  size_t units = (block.bytes.size() + 15) / 16;
  std::string out(1, static_cast<char>(units));
  out += block.bytes;
  out.resize(1 + units * 16, '\0');
  return out;
}

// Lays the body out segment by segment: audio up to the next block, then the block.
class BodyWriter {
 public:
  explicit BodyWriter(const IcyStream& stream)
      : stream_(stream), audio_(stream.audio.empty() ? generated_audio() : stream.audio) {}

  // The next `size` bytes of the body.
  std::string take(size_t size) {
    while (pending_.size() < size) append_segment();
    std::string out = pending_.substr(0, size);
    pending_.erase(0, size);
    return out;
  }

 private:
  void append_segment() {
    // Without an interval there are no blocks, and a segment is just a convenient amount of audio.
    size_t audio_bytes = stream_.metaint ? stream_.metaint : kWriteSize;
    for (size_t left = audio_bytes; left > 0;) {
      size_t take = std::min(left, audio_.size() - audio_at_);
      pending_.append(audio_, audio_at_, take);
      // The audio repeats without a seam: with 4096 bytes and an interval of 10000, the next
      // segment starts at 1808.
      audio_at_ = (audio_at_ + take) % audio_.size();
      left -= take;
    }
    if (stream_.metaint == 0) return;
    // Once the scripted blocks run out, a single zero byte still marks each interval; without it
    // the client would take audio for a length.
    pending_ += next_block_ < stream_.blocks.size() ? block_bytes(stream_.blocks[next_block_])
                                                    : std::string(1, '\0');
    ++next_block_;
  }

  const IcyStream& stream_;
  std::string audio_;
  size_t audio_at_ = 0;
  size_t next_block_ = 0;
  std::string pending_;
};

std::string response_head(const IcyStream& stream) {
  std::string head = stream.status_line + "\r\n";
  bool has_type = false;
  for (const auto& [name, value] : stream.headers) {
    head += name + ": " + value + "\r\n";
    has_type = has_type || same_name(name, "content-type");
  }
  if (!has_type) head += "Content-Type: audio/mpeg\r\n";
  // This value replaces only what is announced; the body keeps to stream.metaint.
  if (stream.metaint_header)
    head += "icy-metaint: " + *stream.metaint_header + "\r\n";
  else if (stream.metaint)
    head += "icy-metaint: " + std::to_string(stream.metaint) + "\r\n";
  return head + "\r\n";
}

void serve_stream(const IcyStream& stream, Connection& connection) {
  if (!connection.write(response_head(stream))) return;
  BodyWriter body(stream);
  // The earlier of the two limits ends the sending. With neither set, it goes on until a write or
  // pause fails.
  auto limit =
      std::min(stream.close_after.value_or(SIZE_MAX), stream.stall_after.value_or(SIZE_MAX));
  auto start = std::chrono::steady_clock::now();
  size_t sent = 0;
  while (sent < limit) {
    size_t size = std::min(kWriteSize, limit - sent);
    if (stream.bytes_per_second) {
      // Keep to the rate measured from the start, so pauses do not add up to drift.
      double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // At 1000 bytes per second, 50 are due after 50 ms.
      auto due = static_cast<size_t>(elapsed * static_cast<double>(stream.bytes_per_second));
      if (due <= sent) {
        if (!connection.pause_ms(kThrottleTickMs)) return;
        continue;
      }
      size = std::min(size, due - sent);
    }
    if (!connection.write(body.take(size))) return;
    sent += size;
  }
  // False when close_after came first; the function then returns without holding the connection
  // open.
  if (stream.stall_after && sent == *stream.stall_after)
    while (connection.pause_ms(100)) {
    }
}

}  // namespace

IcyServer::IcyServer(IcyStream stream)
    : stream_(std::move(stream)), server_([this](const Request&, Connection& connection) {
        serve_stream(stream_, connection);
      }) {}

}  // namespace testing_support
