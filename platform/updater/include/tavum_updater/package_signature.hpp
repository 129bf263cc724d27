// The check of an update package against the build's public key, in the minisign format (Ed25519):
//
//   public key   Base64 of the two-line key file:
//                  "untrusted comment: <text>\n" and Base64("Ed" key-id[8] key[32]) "\n"
//                (152 characters for the usual comment "minisign public key <16 hex digits>")
//   signature    Base64 of the four-line signature file:
//                  "untrusted comment: <text>\n"
//                  Base64(algorithm[2] key-id[8] signature[64]) "\n"
//                  "trusted comment: <text>\n"
//                  Base64(global signature[64]) "\n"
//
// The algorithm "Ed" signs the package's bytes, "ED" their BLAKE2b-512 digest (prehashed). The
// global signature signs the package signature followed by the trusted comment's text, so the
// comment cannot be edited either. A package passes only when the key ids match and both
// signatures hold over exactly the bytes given.
//
//   auto key = parse_update_public_key(build_key);
//   auto checked = verify_package(*key, manifest_signature, package_bytes);
//   if (!checked) log(checked.error());   // "the package signature does not match"
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace tavum::updater {

struct UpdatePublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

std::expected<UpdatePublicKey, std::string> parse_update_public_key(std::string_view base64);

// The trusted comment's text when the package passes; why not otherwise.
std::expected<std::string, std::string> verify_package(const UpdatePublicKey& key,
                                                       std::string_view signature_base64,
                                                       std::span<const std::uint8_t> package);

// Strict standard Base64 (RFC 4648 with padding, no line breaks or other characters).
std::expected<std::string, std::string> decode_base64(std::string_view text);
std::string encode_base64(std::span<const std::uint8_t> bytes);

}  // namespace tavum::updater
