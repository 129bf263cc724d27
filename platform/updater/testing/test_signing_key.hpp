// An Ed25519 key made afresh in a test, which signs packages in the minisign format that
// tavum_updater/package_signature.hpp checks. Nothing is read from the disk.
//
//   TestSigningKey key({1, 2, 3, 4, 5, 6, 7, 8});
//   std::string public_key = key.public_key_base64();            // 152 characters
//   std::string signature = key.sign(package, Hashing::Prehashed, "timestamp:1 file:tavum");
#pragma once

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tavum::updater::testing {

enum class Hashing { Plain, Prehashed };

class TestSigningKey {
 public:
  explicit TestSigningKey(std::array<std::uint8_t, 8> key_id);
  std::string public_key_base64() const;
  // The Base64 text of a whole signature file over `package`.
  std::string sign(std::span<const std::uint8_t> package, Hashing hashing,
                   std::string_view trusted_comment) const;
  std::string sign(std::string_view package, Hashing hashing, std::string_view trusted_comment) const;

 private:
  struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  std::array<std::uint8_t, 8> key_id_;
  std::unique_ptr<EVP_PKEY, KeyDeleter> key_;
};

}  // namespace tavum::updater::testing
