/*
 * Checks minisign keys and signatures with a Base64 codec of its own and OpenSSL's Ed25519 and
 * BLAKE2b. Both parse_update_public_key and verify_package decode the outer Base64, split the file
 * into lines, decode the inner line and read its fields at fixed offsets. verify_package goes from
 * form to algorithm, key id, package signature and finally comment signature, and hands out the
 * comment only when all of them hold. The functions share no mutable state.
 */
#include "tavum_updater/package_signature.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace tavum::updater {
namespace {

// A character's position is its value: 'A' is 0 and '/' is 63. Both directions of the codec use
// this one table.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kSignatureSize = 64;

// '=' is not in the alphabet, so it gives -1 as well; decode_base64 relies on this to refuse
// misplaced padding.
int sextet(char c) {
  const std::size_t at = kAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The text's lines, each without its "\n" (a final line break is optional).
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, so the caller must keep the decoded file alive while it uses the
  // lines.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a further break, `end` is npos and substr takes the rest. "a\nb\n" gives two lines,
    // "a\n\n" gives "a" and an empty one, which the callers' line counts then include.
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  // Files with "\r\n" breaks are read too; the "\r" does not become part of the trusted comment
  // that is verified.
  for (auto& line : lines) {
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  return lines;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// False stands for a signature that does not match and for an OpenSSL failure alike, so an error
// can never pass as a valid signature.
bool ed25519_holds(const UpdatePublicKey& key, std::span<const std::uint8_t> signature,
                   std::span<const std::uint8_t> message) {
  std::unique_ptr<EVP_PKEY, KeyDeleter> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
  if (!pkey || !context) return false;
  // No digest is named because Ed25519 does its own hashing; OpenSSL refuses one here.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // The result may be negative on an error, which would count as true without the comparison with
  // 1.
  return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(),
                          message.size()) == 1;
}

std::optional<std::array<std::uint8_t, 64>> blake2b512(std::span<const std::uint8_t> message) {
  std::array<std::uint8_t, 64> digest{};
  unsigned int size = 0;
  if (EVP_Digest(message.data(), message.size(), digest.data(), &size, EVP_blake2b512(), nullptr) != 1 ||
      size != digest.size()) {
    return std::nullopt;
  }
  return digest;
}

}  // namespace

// Turns each four characters into 24 bits and those into up to three bytes. "Zm8=" has the values
// 25, 38, 60 and a padding 0, which make 0x666F00; one padding character drops the last byte and
// leaves "fo". Empty text gives an empty result.
std::expected<std::string, std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0)
    return std::unexpected(std::string{"Base64 text of a length that is no multiple of 4"});
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    int values[4];
    int padding = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text[at + static_cast<std::size_t>(i)];
      // Padding is taken only as the third or fourth character of the last group.
      if (c == '=' && last && i >= 2) {
        values[i] = 0;
        ++padding;
        continue;
      }
      // Once padding has begun, only padding may follow: "Zg=a" fails here. "Z===" fails here too,
      // because its first '=' comes too early and has no value.
      if (padding > 0 || (values[i] = sextet(c)) < 0) return std::unexpected(std::string{"not Base64 text"});
    }
    const std::uint32_t group =
        (static_cast<std::uint32_t>(values[0]) << 18) | (static_cast<std::uint32_t>(values[1]) << 12) |
        (static_cast<std::uint32_t>(values[2]) << 6) | static_cast<std::uint32_t>(values[3]);
    out.push_back(static_cast<char>(group >> 16));
    if (padding < 2) out.push_back(static_cast<char>((group >> 8) & 0xff));
    if (padding < 1) out.push_back(static_cast<char>(group & 0xff));
  }
  return out;
}

// Missing bytes of the last group count as zero bits, and '=' marks them: the single byte "f"
// (0x66) gives the values 25 and 32, hence "Zg==".
std::string encode_base64(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
    if (left > 1) group |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
    if (left > 2) group |= bytes[at + 2];
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
    out.push_back(left > 2 ? kAlphabet[group & 63] : '=');
  }
  return out;
}

std::expected<UpdatePublicKey, std::string> parse_update_public_key(std::string_view base64) {
  auto file = decode_base64(base64);
  if (!file) return std::unexpected("the update public key is not Base64 text: " + file.error());
  const auto lines = lines_of(*file);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) {
    return std::unexpected(std::string{"the update public key is not a two-line minisign key"});
  }
  auto line = decode_base64(lines[1]);
  // 42 bytes are the algorithm (2), the key id (8) and the key (32), which gives the offsets 2 and
  // 10 below. The exact size check is what keeps both copies within the line.
  if (!line || line->size() != 42 || !line->starts_with("Ed")) {
    return std::unexpected(std::string{"the update public key's key line is not an Ed25519 key"});
  }
  UpdatePublicKey key;
  const auto raw = bytes_of(*line);
  std::copy_n(raw.begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw.begin() + 10, 32, key.key.begin());
  return key;
}

std::expected<std::string, std::string> verify_package(const UpdatePublicKey& key,
                                                       std::string_view signature_base64,
                                                       std::span<const std::uint8_t> package) {
  auto file = decode_base64(signature_base64);
  if (!file) return std::unexpected("the package signature is not Base64 text: " + file.error());
  const auto lines = lines_of(*file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return std::unexpected(std::string{"the package signature is not a four-line minisign signature"});
  }
  auto line = decode_base64(lines[1]);
  // Exactly 74 bytes, so the fixed offsets used below stay within the line.
  if (!line || line->size() != 2 + 8 + kSignatureSize) {
    return std::unexpected(std::string{"the package signature's signature line is malformed"});
  }
  const auto raw = bytes_of(*line);
  const std::string_view algorithm = std::string_view(*line).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") {
    return std::unexpected("the package signature uses the unknown algorithm \"" + std::string{algorithm} +
                           "\"");
  }
  // The id only selects the reason given: it is compared before any signature so that a package
  // signed with another key is named as such. A matching id proves nothing by itself.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), raw.begin() + 2)) {
    return std::unexpected(std::string{"the package is signed with another key"});
  }
  const auto signature = raw.subspan(10, kSignatureSize);
  bool holds = false;
  // For "ED" the 64 digest bytes themselves are the message that Ed25519 checks.
  if (algorithm == "ED") {
    auto digest = blake2b512(package);
    if (!digest) return std::unexpected(std::string{"the package's BLAKE2b digest could not be computed"});
    holds = ed25519_holds(key, signature, *digest);
  } else {
    holds = ed25519_holds(key, signature, package);
  }
  if (!holds) return std::unexpected(std::string{"the package signature does not match"});

  const std::string_view comment = lines[2].substr(kTrusted.size());
  auto global = decode_base64(lines[3]);
  if (!global || global->size() != kSignatureSize) {
    return std::unexpected(std::string{"the signature over the trusted comment is malformed"});
  }
  // The 64 signature bytes come first, then the comment without its prefix. This order is what the
  // global signature covers, and it ties the comment to this one package signature.
  std::vector<std::uint8_t> signed_text(signature.begin(), signature.end());
  const auto comment_bytes = bytes_of(comment);
  signed_text.insert(signed_text.end(), comment_bytes.begin(), comment_bytes.end());
  if (!ed25519_holds(key, bytes_of(*global), signed_text)) {
    return std::unexpected(std::string{"the signature over the trusted comment does not match"});
  }
  // Copied, since `comment` points into the decoded file, which ends with this function.
  return std::string{comment};
}

}  // namespace tavum::updater
