/*
 * Tests key parsing, package verification and the Base64 codec against keys and signatures from
 * TestSigningKey. To forge a variant, a test decodes a genuine signature file, changes one part
 * and encodes it again, so these cases lean on the codec that the last test checks by itself.
 * Refusals of packages are compared by their exact text, which shows that the intended check
 * refused and not an earlier one.
 */
#include "tavum_updater/package_signature.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "test_signing_key.hpp"

namespace tavum::updater {
namespace {
namespace package_signature_test {

using testing::Hashing;
using testing::TestSigningKey;

// Only a view: the text must outlive it. A literal passed in becomes a temporary string that lasts
// until the end of the full expression, long enough for the nested calls here.
std::span<const std::uint8_t> package_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The signature file's text with its trusted comment replaced, everything else kept.
std::string with_trusted_comment(const std::string& signature, const std::string& comment) {
  std::string file = *decode_base64(signature);
  // The search starts at the first line break because "untrusted comment: " itself contains
  // "trusted comment: " and would be found first. 17 is the length of that prefix, so `start`
  // lands on the comment's text.
  const std::size_t start = file.find("trusted comment: ", file.find('\n')) + 17;
  file.replace(start, file.find('\n', start) - start, comment);
  return encode_base64(package_bytes(file));
}

TEST(UpdatePublicKey, AKeyFileOf152CharactersGivesItsIdAndKey) {
  const TestSigningKey signer({1, 2, 3, 4, 5, 6, 7, 8});
  const std::string text = signer.public_key_base64();
  // With the usual comment the file has 56 + 57 = 113 bytes with its line breaks; Base64 makes
  // that 38 groups of four, hence 152.
  EXPECT_EQ(text.size(), 152u);
  auto key = parse_update_public_key(text);
  ASSERT_TRUE(key) << key.error();
  EXPECT_EQ(key->key_id, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(UpdatePublicKey, RefusesWhatIsNoKeyFile) {
  const std::string one_line = encode_base64(package_bytes("untrusted comment: x\n"));
  // "RWQBAgM=" decodes to "Ed" and three more bytes: the right algorithm, but 5 bytes instead of
  // 42.
  const std::string short_key = encode_base64(package_bytes("untrusted comment: x\nRWQBAgM=\n"));
  // Refused for its first line, before the key line is looked at.
  const std::string no_comment = encode_base64(package_bytes("comment: x\nRWQBAgM=\n"));
  for (const std::string& text : {std::string{"not base64!"}, one_line, short_key, no_comment}) {
    EXPECT_FALSE(parse_update_public_key(text)) << text;
  }
}

// The signature is a function so that the loop can make each one from the same keys and package.
struct SignatureCase {
  const char* name;
  // The signature the check is given for `package`, made with the trusted key or another.
  std::function<std::string(const TestSigningKey& trusted, const TestSigningKey& other,
                            const std::string& package)>
      signature;
  std::string checked_package;  // empty: the package as signed
  const char* refusal;          // nullptr: passes
};

TEST(VerifyPackage, HoldsOnlyForTheTrustedKeyOverTheExactBytesAndComment) {
  // The '\0' is added as a char because a literal would end there when made into a string. The
  // zero byte shows that the check covers the package's full length. "\x7f" stands apart because
  // the 'E' after it would be read as another hex digit.
  const std::string package = std::string(
                                  "\x7f"
                                  "ELF the new program\n") +
                              '\0' + " with a zero byte";
  const TestSigningKey trusted({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
  const TestSigningKey other_id({9, 9, 9, 9, 9, 9, 9, 9});
  // The same key id, another key: a forger who copied the id.
  const TestSigningKey same_id({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
  std::string changed = package;
  // Flips one bit, 't' to 'u', and keeps the length.
  changed[5] ^= 0x01;
  // "%%%%" has four characters so that it passes the length check and fails on its characters.
  const std::vector<SignatureCase> cases{
      {"plain", [](auto& k, auto&, auto& p) { return k.sign(p, Hashing::Plain, "file:tavum"); }, "", nullptr},
      {"prehashed", [](auto& k, auto&, auto& p) { return k.sign(p, Hashing::Prehashed, "file:tavum"); }, "",
       nullptr},
      {"plain, a changed byte", [](auto& k, auto&, auto& p) { return k.sign(p, Hashing::Plain, "c"); },
       changed, "the package signature does not match"},
      {"prehashed, a changed byte",
       [](auto& k, auto&, auto& p) { return k.sign(p, Hashing::Prehashed, "c"); }, changed,
       "the package signature does not match"},
      {"prehashed, one byte cut off",
       [](auto& k, auto&, auto& p) { return k.sign(p, Hashing::Prehashed, "c"); },
       package.substr(0, package.size() - 1), "the package signature does not match"},
      {"an edited trusted comment",
       [](auto& k, auto&, auto& p) {
         // The package signature is left intact, so only the global signature can catch the edit.
         return with_trusted_comment(k.sign(p, Hashing::Prehashed, "file:tavum-1.1.0"), "file:tavum-9.9.9");
       },
       "", "the signature over the trusted comment does not match"},
      {"another key id", [&](auto&, auto&, auto& p) { return other_id.sign(p, Hashing::Prehashed, "c"); }, "",
       "the package is signed with another key"},
      {"another key with the same id",
       [&](auto&, auto&, auto& p) { return same_id.sign(p, Hashing::Plain, "c"); }, "",
       "the package signature does not match"},
      {"no Base64 text", [](auto&, auto&, auto&) { return std::string{"%%%%"}; }, "",
       "the package signature is not Base64 text: not Base64 text"},
  };
  auto key = parse_update_public_key(trusted.public_key_base64());
  ASSERT_TRUE(key);
  for (const auto& c : cases) {
    const std::string signature = c.signature(trusted, other_id, package);
    // The signature is made over `package` in every case; only the bytes being checked differ. As
    // empty means unchanged, a case cannot ask for an empty package.
    const std::string& checked = c.checked_package.empty() ? package : c.checked_package;
    auto result = verify_package(*key, signature, package_bytes(checked));
    if (c.refusal == nullptr) {
      ASSERT_TRUE(result) << c.name << ": " << result.error();
      // A case that passes must therefore be signed with this comment.
      EXPECT_EQ(*result, "file:tavum") << c.name;
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), c.refusal) << c.name;
    }
  }
}

TEST(VerifyPackage, RefusesAnUnknownAlgorithm) {
  const TestSigningKey trusted({1, 1, 1, 1, 1, 1, 1, 1});
  std::string file = *decode_base64(trusted.sign(std::string_view{"abc"}, Hashing::Plain, "c"));
  // The signature line's first two bytes name the algorithm: "Ed" encodes as "RWQ", "Ex" as "RXg".
  const std::size_t line = file.find('\n') + 1;
  std::string raw = *decode_base64(file.substr(line, file.find('\n', line) - line));
  // Only the algorithm changes; the key id and the signature stay genuine, so nothing else gives a
  // reason to refuse.
  raw[1] = 'x';
  // Still 74 bytes, so the line keeps its 100 characters and the size check passes.
  file.replace(line, file.find('\n', line) - line, encode_base64(package_bytes(raw)));
  auto key = parse_update_public_key(trusted.public_key_base64());
  auto result = verify_package(*key, encode_base64(package_bytes(file)), package_bytes("abc"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "the package signature uses the unknown algorithm \"Ex\"");
}

TEST(Base64, DecodesOnlyStrictPaddedText) {
  // The refused texts cover a length that is no multiple of 4, a character after padding, padding
  // in second place, a line break, and padding before the last group.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zg", std::nullopt},
      {"Zg=a", std::nullopt},
      {"Z===", std::nullopt},
      {"Zm9v\n", std::nullopt},
      {"Zm=v", std::nullopt},
      {"Zg==Zg==", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    auto decoded = decode_base64(text);
    if (expected) {
      ASSERT_TRUE(decoded) << text;
      EXPECT_EQ(*decoded, *expected) << text;
      // The encoder must give back the very text that was decoded, padding included.
      EXPECT_EQ(encode_base64(package_bytes(*expected)), text);
    } else {
      EXPECT_FALSE(decoded) << text;
    }
  }
}

}  // namespace package_signature_test
}  // namespace
}  // namespace tavum::updater
