/*
 * Makes Ed25519 keys and signatures in the minisign file format, so that tests can sign packages
 * of their own. The constructor generates the key pair, public_key_base64 gives out the public
 * half and sign builds the matching signature file; both carry the same key id. Each file is text
 * with base64 lines inside and is then encoded in base64 once more as a whole. Failures in OpenSSL
 * are thrown as exceptions.
 */
#include "test_signing_key.hpp"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

#include "tavum_updater/package_signature.hpp"

namespace tavum::updater::testing {
namespace {

// A view only: `text` has to outlive the span.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::uint8_t> ed25519_sign(EVP_PKEY* key, std::span<const std::uint8_t> message) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::vector<std::uint8_t> signature(64);
  std::size_t size = signature.size();
  // The digest argument is null because Ed25519 does its own hashing and takes the message in one
  // call. `size` goes in as the room available, 64, and comes back as the length written.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1 ||
      EVP_DigestSign(context.get(), signature.data(), &size, message.data(), message.size()) != 1 ||
      size != 64) {
    throw std::runtime_error("the test key could not sign");
  }
  return signature;
}

// Walks from the last byte to the first: the bytes 01 02 03 04 05 06 07 08 give
// "0807060504030201".
std::string hex_of(std::span<const std::uint8_t> bytes) {
  std::string text;
  // The key id is shown as the little-endian number it is.
  for (auto at = bytes.rbegin(); at != bytes.rend(); ++at)
    text += fmt::format("{:02X}", *at);
  return text;
}

}  // namespace

// The pair is newly generated for each object, so signatures differ between runs even with the
// same key id.
TestSigningKey::TestSigningKey(std::array<std::uint8_t, 8> key_id) : key_id_(key_id) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
      EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
  EVP_PKEY* made = nullptr;
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1) {
    throw std::runtime_error("no Ed25519 test key");
  }
  key_.reset(made);
}

std::string TestSigningKey::public_key_base64() const {
  // The line is 2 + 8 + 32 = 42 bytes, which makes 56 base64 characters: algorithm, key id, raw
  // public key.
  std::vector<std::uint8_t> line{'E', 'd'};
  line.insert(line.end(), key_id_.begin(), key_id_.end());
  std::array<std::uint8_t, 32> raw{};
  std::size_t size = raw.size();
  if (EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &size) != 1)
    throw std::runtime_error("no raw public key");
  line.insert(line.end(), raw.begin(), raw.end());
  const std::string file =
      fmt::format("untrusted comment: minisign public key {}\n{}\n", hex_of(key_id_), encode_base64(line));
  return encode_base64(bytes_of(file));
}

std::string TestSigningKey::sign(std::span<const std::uint8_t> package, Hashing hashing,
                                 std::string_view trusted_comment) const {
  std::vector<std::uint8_t> signed_bytes(package.begin(), package.end());
  // Prehashed signs the 64-byte BLAKE2b-512 digest of the package instead of the package itself.
  // The second letter of the signature line, 'D' or 'd', tells the verifier which of the two was
  // signed, so both choices must change together.
  if (hashing == Hashing::Prehashed) {
    signed_bytes.assign(64, 0);
    unsigned int size = 0;
    if (EVP_Digest(package.data(), package.size(), signed_bytes.data(), &size, EVP_blake2b512(), nullptr) !=
        1) {
      throw std::runtime_error("no BLAKE2b digest");
    }
  }
  const std::vector<std::uint8_t> signature = ed25519_sign(key_.get(), signed_bytes);
  std::vector<std::uint8_t> line{'E', static_cast<std::uint8_t>(hashing == Hashing::Prehashed ? 'D' : 'd')};
  line.insert(line.end(), key_id_.begin(), key_id_.end());
  line.insert(line.end(), signature.begin(), signature.end());
  // The second signature covers the 64 raw signature bytes followed by the trusted comment, which
  // binds the comment to this package: changing either one breaks it. The algorithm letters and
  // the key id are not part of it.
  std::vector<std::uint8_t> global_message = signature;
  const auto comment = bytes_of(trusted_comment);
  global_message.insert(global_message.end(), comment.begin(), comment.end());
  const std::vector<std::uint8_t> global = ed25519_sign(key_.get(), global_message);
  const std::string file =
      fmt::format("untrusted comment: signature from a test key\n{}\ntrusted comment: {}\n{}\n",
                  encode_base64(line), trusted_comment, encode_base64(global));
  return encode_base64(bytes_of(file));
}

std::string TestSigningKey::sign(std::string_view package, Hashing hashing,
                                 std::string_view trusted_comment) const {
  return sign(bytes_of(package), hashing, trusted_comment);
}

}  // namespace tavum::updater::testing
