// Random identifiers: UUIDs of version 4 from the operating system's random source, in their
// lowercase hyphenated text form.
//
//   auto bytes = tavum::util::random_uuid();        // 16 bytes, version and variant bits set
//   std::string text = tavum::util::uuid_text(bytes);  // "1b4e28ba-2fa1-41d2-883f-0016d3cca427"
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavum::util {

using UuidBytes = std::array<std::uint8_t, 16>;

// Aborts the process when the random source fails: no identifier could be made unique without it. The
// bytes come from a pool of the calling thread, refilled from the random source 256 ids at a time.
UuidBytes random_uuid();

// 36 characters: 8-4-4-4-12 lowercase hexadecimal digits.
std::string uuid_text(const UuidBytes& bytes);

}  // namespace tavum::util
