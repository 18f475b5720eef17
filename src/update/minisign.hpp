#pragma once
// Verification of minisign signatures, the format the publisher signs update packages with.
// Both texts arrive as Base64 of the whole minisign file, as the manifest and the build
// settings carry them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace ondalume::update {

using KeyId = std::array<uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<uint8_t, 32> key{};  // Ed25519
};

struct Signature {
  bool prehashed = true;  // "ED": the signed message is the BLAKE2b-512 of the file; "Ed": the file
  KeyId key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;                 // the text after "trusted comment: "
  std::array<uint8_t, 64> global_signature{};  // over `signature` followed by the trusted comment
};

// Base64 text of the two-line public-key file (comment line, key line).
Result<PublicKey> parse_public_key(std::string_view base64_file);

// Base64 text of the four-line signature file.
Result<Signature> parse_signature(std::string_view base64_file);

// Succeeds only when `data` is what the holder of `key` signed, trusted comment included.
Status verify_signature(std::string_view data, const PublicKey& key, const Signature& signature);

// The three steps above, for the updater.
Status verify_minisign(std::string_view data, std::string_view base64_public_key,
                       std::string_view base64_signature);

}  // namespace ondalume::update
