#include "update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "update/messages.hpp"

namespace ondalume::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Strict Base64: padding required, nothing ignored, nothing left over.
std::optional<std::string> decode_base64(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The file's lines without their line ends; a final line end is optional, and a "\r"
// before a line end (a file saved on Windows) is dropped.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A Base64 line that must decode to exactly `size` bytes.
std::optional<std::string> decode_exact(std::string_view line, size_t size) {
  auto bytes = decode_base64(line);
  if (!bytes || bytes->size() != size) return std::nullopt;
  return bytes;
}

template <size_t N>
void copy_bytes(std::array<uint8_t, N>& to, std::string_view from) {
  std::memcpy(to.data(), from.data(), N);
}

// A trusted comment is shown to people, so it may not move a cursor or clear a terminal.
// Tab stays allowed: minisign itself separates the fields of its default comment with tabs.
bool has_control_characters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

const unsigned char* bytes_of(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view base64_file) {
  auto file = decode_base64(base64_file);
  if (!file) return fail(messages::kBadPublicKey);
  auto lines = split_lines(*file);
  if (lines.size() != 2 || !starts_with(lines[0], kUntrustedPrefix))
    return fail(messages::kBadPublicKey);
  auto key_line = decode_exact(lines[1], 2 + 8 + 32);
  if (!key_line || !starts_with(*key_line, "Ed")) return fail(messages::kBadPublicKey);
  PublicKey key;
  copy_bytes(key.key_id, std::string_view(*key_line).substr(2, 8));
  copy_bytes(key.key, std::string_view(*key_line).substr(10, 32));
  return key;
}

Result<Signature> parse_signature(std::string_view base64_file) {
  auto file = decode_base64(base64_file);
  if (!file) return fail(messages::kMalformedSignature);
  auto lines = split_lines(*file);
  if (lines.size() != 4 || !starts_with(lines[0], kUntrustedPrefix) ||
      !starts_with(lines[2], kTrustedPrefix)) {
    return fail(messages::kMalformedSignature);
  }
  auto signature_line = decode_exact(lines[1], 2 + 8 + 64);
  auto global_line = decode_exact(lines[3], 64);
  if (!signature_line || !global_line) return fail(messages::kMalformedSignature);
  Signature sig;
  std::string_view algorithm = std::string_view(*signature_line).substr(0, 2);
  if (algorithm == "ED") {
    sig.prehashed = true;
  } else if (algorithm == "Ed") {
    sig.prehashed = false;
  } else {
    return fail(messages::kUnknownAlgorithm);
  }
  copy_bytes(sig.key_id, std::string_view(*signature_line).substr(2, 8));
  copy_bytes(sig.signature, std::string_view(*signature_line).substr(10, 64));
  sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  if (has_control_characters(sig.trusted_comment)) return fail(messages::kBadControlInComment);
  copy_bytes(sig.global_signature, *global_line);
  return sig;
}

Status verify_signature(std::string_view data, const PublicKey& key, const Signature& sig) {
  if (!sodium_ready()) return fail(messages::kCryptoUnavailable);
  if (sig.key_id != key.key_id) return fail(messages::kWrongKey);

  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  std::string_view message = data;
  if (sig.prehashed) {
    static_assert(crypto_generichash_BYTES_MAX == 64);
    crypto_generichash(digest.data(), digest.size(), bytes_of(data), data.size(), nullptr, 0);
    message = std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size());
  }
  if (crypto_sign_verify_detached(sig.signature.data(), bytes_of(message), message.size(),
                                  key.key.data()) != 0) {
    return fail(messages::kPackageSignatureMismatch);
  }

  std::string signed_comment(reinterpret_cast<const char*>(sig.signature.data()),
                             sig.signature.size());
  signed_comment += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(), bytes_of(signed_comment),
                                  signed_comment.size(), key.key.data()) != 0) {
    return fail(messages::kCommentSignatureMismatch);
  }
  return done();
}

Status verify_minisign(std::string_view data, std::string_view base64_public_key,
                       std::string_view base64_signature) {
  auto key = parse_public_key(base64_public_key);
  if (!key) return fail(key.error());
  auto signature = parse_signature(base64_signature);
  if (!signature) return fail(signature.error());
  return verify_signature(data, key.value(), signature.value());
}

}  // namespace ondalume::update
