// The byte codecs of the record copy that exported KIF files carry: standard Base64 (RFC 4648
// section 4, "=" padding, no line breaks) and raw DEFLATE (RFC 1951, no zlib or gzip wrapper).
//
//   std::string packed = base64_encode(*deflate_raw(json));
//   auto json = inflate_raw(*base64_decode(packed), kMaxInflatedBytes);
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace tavum::shogi::converter {

std::string base64_encode(std::string_view bytes);
// Strict: only the alphabet, canonical padding, length a multiple of four, no white space.
std::expected<std::string, std::string> base64_decode(std::string_view text);

// Compression level 6.
std::expected<std::string, std::string> deflate_raw(std::string_view bytes);
// Refuses a stream whose output would exceed `max_output` bytes, one that is cut off, and bytes
// after its end.
std::expected<std::string, std::string> inflate_raw(std::string_view bytes, std::size_t max_output);

// How much a "tavum-data" payload may inflate to: far above any real record, small enough that a
// crafted file cannot exhaust memory.
inline constexpr std::size_t kMaxInflatedBytes = std::size_t{64} * 1024 * 1024;

}  // namespace tavum::shogi::converter
