// Needs POSIX: mkdtemp (signing.hpp)

// Signature verification against key pairs and signatures made by the minisign tool.
#include "update/minisign.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "signing.hpp"
#include "update/messages.hpp"

using namespace ondalume::update;
using update_testing::base64;
using update_testing::Signer;
using update_testing::unbase64;
namespace msg = ondalume::update::messages;

namespace {

using namespace std::string_literals;
// The s suffix keeps the whole literal; built from a plain C string, the package would end at the
// \x00 byte. The space after \xff also ends that escape, which would otherwise take in a following
// hex digit such as b.
const std::string kPackage = "conteudo do pacote\x00\x01\xff binario"s;

// getline drops the line ends, and a final newline adds no empty last line. A file ending in a
// newline thus passes through this and join_lines unchanged, and an edit alters only what it means
// to.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Edits the decoded lines of a Base64 minisign file and encodes it again.
std::string edit_lines(const std::string& base64_file,
                       const std::function<void(std::vector<std::string>&)>& edit) {
  // Throws when the input is not Base64, so this works only on files that were good to begin with.
  auto lines = lines_of(unbase64(base64_file));
  edit(lines);
  return base64(join_lines(lines));
}

// Edits the bytes behind one Base64 line.
std::string edit_line_bytes(const std::string& line,
                            const std::function<void(std::string&)>& edit) {
  // The result is valid Base64 again, so a test can spoil the length or content of the bytes
  // without spoiling their encoding.
  std::string bytes = unbase64(line);
  edit(bytes);
  return base64(bytes);
}

class Minisign : public ::testing::Test {
 protected:
  // Each Signer runs the minisign program to make a key pair, so the two are made once and shared
  // by the tests. The second one stands for a key the updater does not trust.
  static void SetUpTestSuite() {
    signer_ = new Signer();
    other_signer_ = new Signer();
  }
  static void TearDownTestSuite() {
    delete signer_;
    delete other_signer_;
  }
  static Signer* signer_;
  static Signer* other_signer_;
};
Signer* Minisign::signer_ = nullptr;
Signer* Minisign::other_signer_ = nullptr;

}  // namespace

TEST_F(Minisign, AcceptsGenuineSignaturesAndRejectsAlteredPackagesOrCommentsInBothAlgorithms) {
  // Both algorithms must give the same errors, although one signs the package itself and the other
  // its hash.
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy Ed" : "prehashed ED");
    // minisign's own trusted comment separates its fields with tabs.
    std::string signature = signer_->sign(kPackage, legacy);
    auto parsed = parse_signature(signature);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().prehashed, !legacy);
    EXPECT_NE(parsed.value().trusted_comment.find('\t'), std::string::npos);
    EXPECT_TRUE(verify_minisign(kPackage, signer_->public_key(), signature).ok());

    std::string altered = kPackage;
    // Flips the lowest bit of the last byte, so the length stays the same; the check after it
    // changes the length instead.
    altered.back() ^= 1;
    EXPECT_EQ(verify_minisign(altered, signer_->public_key(), signature).error(),
              msg::kPackageSignatureMismatch);
    EXPECT_EQ(verify_minisign(kPackage + "x", signer_->public_key(), signature).error(),
              msg::kPackageSignatureMismatch);

    std::string new_comment =
        edit_lines(signature, [](auto& lines) { lines[2] += " versao:9.9.9"; });
    EXPECT_EQ(verify_minisign(kPackage, signer_->public_key(), new_comment).error(),
              msg::kCommentSignatureMismatch);
  }
}

TEST_F(Minisign, RejectsSignaturesOfAnotherKey) {
  std::string signature = signer_->sign(kPackage, false, "versao 0.3.0");
  // The key ids are compared before the signature, hence an error of its own instead of a
  // mismatch.
  EXPECT_EQ(verify_minisign(kPackage, other_signer_->public_key(), signature).error(),
            msg::kWrongKey);

  // Another key that claims this key's id must still fail on the signature itself.
  std::string our_id = unbase64(lines_of(unbase64(signer_->public_key()))[1]).substr(2, 8);
  // The key line decodes to a 2-byte algorithm, an 8-byte key id and the 32-byte key. Overwriting
  // bytes 2 to 9 makes the id match while the key stays the other signer's.
  std::string impostor = edit_lines(other_signer_->public_key(), [&](auto& lines) {
    lines[1] = edit_line_bytes(lines[1], [&](std::string& bytes) { bytes.replace(2, 8, our_id); });
  });
  EXPECT_EQ(verify_minisign(kPackage, impostor, signature).error(), msg::kPackageSignatureMismatch);
}

TEST_F(Minisign, RejectsMalformedSignatureFiles) {
  const std::string good = signer_->sign(kPackage, false, "versao 0.3.0");
  // Shows that the unedited file passes, so each failure below comes from its edit alone.
  ASSERT_TRUE(verify_minisign(kPackage, signer_->public_key(), good).ok());
  auto edited = [&](const std::function<void(std::vector<std::string>&)>& edit) {
    return edit_lines(good, edit);
  };
  // Edits the 74 bytes behind the signature line: 2 of algorithm, 8 of key id and 64 of signature.
  auto signature_bytes = [&](const std::function<void(std::string&)>& edit) {
    return edited([&](auto& lines) { lines[1] = edit_line_bytes(lines[1], edit); });
  };

  struct Case {
    const char* name;
    std::string signature;
    const char* error;
  };
  // The two truncations fail differently. The signature line has 100 characters, and 97 are no
  // whole Base64 text; the global signature cut to 40 characters still decodes, but to 30 bytes
  // instead of 64. The control character cases also break the global signature, yet expect the
  // control character error, so that check has to come first. Position 20 lies just past the 17
  // characters of "trusted comment: ", inside the comment's own text.
  const std::vector<Case> cases = {
      {"not Base64", "isto nao e base64!", msg::kMalformedSignature},
      {"empty", "", msg::kMalformedSignature},
      {"only three lines", edited([](auto& l) { l.pop_back(); }), msg::kMalformedSignature},
      {"a fifth line", edited([](auto& l) { l.push_back("mais"); }), msg::kMalformedSignature},
      {"no untrusted comment prefix", edited([](auto& l) { l[0] = "comment: x"; }),
       msg::kMalformedSignature},
      {"no trusted comment prefix", edited([](auto& l) { l[2] = "versao 0.3.0"; }),
       msg::kMalformedSignature},
      {"signature line one byte short", signature_bytes([](auto& b) { b.pop_back(); }),
       msg::kMalformedSignature},
      {"signature line one byte long", signature_bytes([](auto& b) { b.push_back('x'); }),
       msg::kMalformedSignature},
      {"signature line cut mid-Base64", edited([](auto& l) { l[1].resize(l[1].size() - 3); }),
       msg::kMalformedSignature},
      {"global signature truncated", edited([](auto& l) { l[3].resize(40); }),
       msg::kMalformedSignature},
      {"global signature not Base64", edited([](auto& l) { l[3][5] = '*'; }),
       msg::kMalformedSignature},
      {"unknown algorithm", signature_bytes([](auto& b) { b[0] = 'X'; }), msg::kUnknownAlgorithm},
      {"control character in the trusted comment", edited([](auto& l) { l[2] += "\x1b[2J"; }),
       msg::kBadControlInComment},
      {"carriage return inside the trusted comment", edited([](auto& l) { l[2].insert(20, "\r"); }),
       msg::kBadControlInComment},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verify_minisign(kPackage, signer_->public_key(), c.signature).error(), c.error)
        << c.name;
  }
}

TEST_F(Minisign, RejectsMalformedPublicKeys) {
  const std::string good = signer_->public_key();
  // Shaped as the build setting: the key file in Base64, a comment line and the key line. Its
  // length varies, as minisign writes the key id in the comment without leading zeros.
  const std::vector<std::string> key_file = lines_of(unbase64(good));
  // Must stop the test here, because the next lines index both entries.
  ASSERT_EQ(key_file.size(), 2u);
  EXPECT_TRUE(key_file[0].starts_with("untrusted comment: ")) << key_file[0];
  // 42 bytes make exactly 56 Base64 characters, without padding.
  EXPECT_EQ(key_file[1].size(), 56u) << key_file[1];
  auto edited = [&](const std::function<void(std::vector<std::string>&)>& edit) {
    return edit_lines(good, edit);
  };
  // The bare key line is itself good Base64, so it fails only because what it decodes to is not a
  // key file. Setting byte 1 to D turns the key's algorithm Ed into ED, which is valid in a
  // signature but not in a key.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not Base64", "RWQ nao e chave"},
      {"the bare key line", lines_of(unbase64(good))[1]},
      {"key line only", edited([](auto& l) { l.erase(l.begin()); })},
      {"no comment prefix", edited([](auto& l) { l[0] = "minisign public key"; })},
      {"key line truncated",
       edited([](auto& l) { l[1] = edit_line_bytes(l[1], [](std::string& b) { b.pop_back(); }); })},
      {"signature algorithm in the key line",
       edited([](auto& l) { l[1] = edit_line_bytes(l[1], [](std::string& b) { b[1] = 'D'; }); })},
  };
  // A genuine signature of this very key, so only the edited key can be at fault.
  const std::string signature = signer_->sign(kPackage);
  for (const auto& [name, key] : cases) {
    EXPECT_EQ(verify_minisign(kPackage, key, signature).error(), msg::kBadPublicKey) << name;
  }
}
