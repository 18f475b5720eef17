// Minisign public keys and signatures, and verification over fuzzed data. Input: one byte
// that says how the texts arrive, then the key text, the signature text and the data,
// separated by line ends. With an even first byte the two texts are taken as the Base64
// the manifest carries; with an odd one they are the files themselves (their lines joined
// by "|"), Base64-encoded here, so the fuzzer reaches the line parsing quickly.
#include "update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"

using namespace ondalume::update;
using ondalume::Status;

namespace {

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

std::string file_as_base64(std::string_view joined) {
  std::string file(joined);
  std::replace(file.begin(), file.end(), '|', '\n');
  return base64(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool plain_files = data[0] & 1;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto [key_text, after_key] = fuzz::first_line(input);
  auto [signature_text, signed_data] = fuzz::first_line(after_key);
  std::string key_file = plain_files ? file_as_base64(key_text) : std::string(key_text);
  std::string signature_file =
      plain_files ? file_as_base64(signature_text) : std::string(signature_text);

  auto key = parse_public_key(key_file);
  auto signature = parse_signature(signature_file);
  Status verified = verify_minisign(signed_data, key_file, signature_file);
  fuzz::require(verified.ok() <= (key.ok() && signature.ok()),
                "nothing verifies without a key and a signature");
  if (key && signature) {
    Status again = verify_signature(signed_data, key.value(), signature.value());
    fuzz::require(again.ok() == verified.ok(), "the same answer in one step or three");
    if (verified) {
      std::string changed(signed_data);
      changed.push_back('\0');
      fuzz::require(!verify_signature(changed, key.value(), signature.value()).ok(),
                    "a signature holds for its data only");
    }
  }
  return 0;
}
