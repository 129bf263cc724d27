// The signature over a known request, and HMAC-SHA256 against the RFC 4231 vectors.
#include "src/app/commands/feedback/signature.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavum::app::commands::feedback {
namespace {
namespace signature_test {

TEST(SignPayload, TheKeysTextIsTheKeyAndTheMessageIsTimeDotBody) {
  const std::string key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  // The json delimiter is needed because the text holds )" after x86_64, which would end a plain
  // raw string.
  const std::string body =
      R"json({"kind":"opinion","source":"app","fields":{"summary":"テスト"},"meta":{"appVersion":"0.1.0","os":"linux (x86_64)"}})json";
  // The signature covers bytes, so the size is settled first: テスト takes 9 of the 118 bytes in
  // UTF-8, and a source read in another encoding would stop here rather than at a puzzling
  // mismatch.
  ASSERT_EQ(body.size(), 118u);
  EXPECT_EQ(sign_payload(key, "1700000000", body),
            "28434325acc7d6d276f98321f8534fd72e6508d1453c83352ceeca5c6c4e1d86");
  // Every piece counts: another time, another body, the digits decoded as a 32-byte key.
  EXPECT_NE(sign_payload(key, "1700000001", body), sign_payload(key, "1700000000", body));
  // A single trailing space in the body is enough to change the digest.
  EXPECT_NE(sign_payload(key, "1700000000", body + " "), sign_payload(key, "1700000000", body));
  // Three pieces and one joined string give the same digest, as HMAC sees only the running bytes
  // and no piece boundaries.
  EXPECT_EQ(sign_payload(key, "1700000000", body), hmac_sha256_hex(key, {"1700000000." + body}));
}

TEST(HmacSha256, Rfc4231Vectors) {
  struct Row {
    std::string name;
    std::string key;
    std::string data;
    std::string mac;
  };
  // Bytes 0x01 to 0x19 in turn, 25 in all.
  std::string key4;
  for (char c = 1; c <= 0x19; ++c)
    key4 += c;
  // Keys shorter than SHA-256's 64-byte block (4, 20 and 25 bytes) and longer ones (131 bytes)
  // take different paths, since a long key is hashed first. Keep case 2 at index 1: the piecewise
  // check at the end reads its digest from rows[1].
  const std::vector<Row> rows = {
      {"1", std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"2", "Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"3", std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"4", key4, std::string(50, '\xcd'),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {"6", std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"7", std::string(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs "
       "to be "
       "hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(hmac_sha256_hex(row.key, {row.data}), row.mac) << "test case " << row.name;
  // Case 5 is truncated to 128 bits.
  EXPECT_EQ(hmac_sha256_hex(std::string(20, '\x0c'), {"Test With Truncation"}).substr(0, 32),
            "a3b6167473100ee06e0c796c2955552b");
  // Fed in pieces or whole, the same.
  EXPECT_EQ(hmac_sha256_hex("Jefe", {"what do ya ", "", "want for nothing?"}), rows[1].mac);
}

}  // namespace signature_test
}  // namespace
}  // namespace tavum::app::commands::feedback
