// The feedback request's signature: HMAC-SHA256 keyed with the signing key's text as bytes (64 ASCII
// bytes, not the 32 bytes the digits spell), over the time stamp, "." and the body as sent, in
// lower-case hexadecimal.
//
//   sign_payload(key, "1700000000", body);   // "28434325acc7…"
#pragma once

#include <string>
#include <string_view>

namespace tavum::app::commands::feedback {

std::string sign_payload(std::string_view key, std::string_view timestamp, std::string_view body);

// HMAC-SHA256 of the pieces fed in order, as 64 lower-case hexadecimal digits. Any key length: a key
// longer than the block is hashed first, as HMAC prescribes.
std::string hmac_sha256_hex(std::string_view key, std::initializer_list<std::string_view> message);

}  // namespace tavum::app::commands::feedback
