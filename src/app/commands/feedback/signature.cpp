/*
 * Computes a keyed digest through OpenSSL's EVP_MAC interface and fixes the order of the bytes
 * that a feedback request signs. sign_payload only lays out the message pieces and hands them to
 * hmac_sha256_hex, which runs fetch, init, update and final in the order OpenSSL needs. A failing
 * OpenSSL call ends in crypto_failed, so callers have no error value to check.
 */
#include "src/app/commands/feedback/signature.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <memory>

#include "tavum_log/fatal.hpp"

namespace tavum::app::commands::feedback {

namespace {

struct MacDeleter {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

// Only a library without SHA-256 or without memory fails here; the program cannot sign without it.
[[noreturn]] void crypto_failed() {
  tavum::log::fatal("tavum_lib::app::commands::feedback::signature",
                    "hmac_sha256_hex: the crypto library cannot compute HMAC-SHA256");
}

}  // namespace

std::string hmac_sha256_hex(std::string_view key, std::initializer_list<std::string_view> message) {
  std::unique_ptr<EVP_MAC, MacDeleter> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
  if (!mac) crypto_failed();
  std::unique_ptr<EVP_MAC_CTX, MacDeleter> context(EVP_MAC_CTX_new(mac.get()));
  if (!context) crypto_failed();
  // OSSL_PARAM takes a mutable char pointer, hence the local array. It must outlive the init call,
  // and the length 0 makes OpenSSL measure the name itself.
  char digest_name[] = "SHA256";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest_name, 0),
                               OSSL_PARAM_construct_end()};
  // OpenSSL reads a null key pointer as no key given, so an empty key points at this byte with
  // length 0 instead.
  const unsigned char empty = 0;
  const auto* key_bytes = key.empty() ? &empty : reinterpret_cast<const unsigned char*>(key.data());
  if (EVP_MAC_init(context.get(), key_bytes, key.size(), params) != 1) crypto_failed();
  for (std::string_view piece : message) {
    if (EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(piece.data()), piece.size()) !=
        1) {
      crypto_failed();
    }
  }
  std::array<unsigned char, 32> out{};
  std::size_t length = 0;
  if (EVP_MAC_final(context.get(), out.data(), &length, out.size()) != 1 || length != out.size())
    crypto_failed();
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (unsigned char byte : out) {
    // High four bits first: 0x28 becomes '2' then '8', so 32 bytes fill the 64 reserved
    // characters.
    hex += kDigits[static_cast<std::size_t>(byte >> 4)];
    hex += kDigits[static_cast<std::size_t>(byte & 0x0F)];
  }
  return hex;
}

std::string sign_payload(std::string_view key, std::string_view timestamp, std::string_view body) {
  return hmac_sha256_hex(key, {timestamp, ".", body});
}

}  // namespace tavum::app::commands::feedback
