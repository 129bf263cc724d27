/*
 * Trims White_Space code points from either end of UTF-8 text by decoding one code point at a
 * time. The results are views into the caller's text, so that text must outlive them.
 */
#include "src/shogi/unicode_space.hpp"

#include <cstddef>

namespace tavum::shogi {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point that starts at `at` and its length; a malformed byte counts as one non-space unit.
std::size_t space_length_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  // The mask keeps the lead byte's payload bits. For E3 80 80 the length is 3 and the mask 0x0F,
  // so c goes 0x3, 0xC0, 0x3000, the ideographic space.
  char32_t c = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | static_cast<char32_t>(next & 0x3F);
  }
  return is_white_space(c) ? length : 0;
}

}  // namespace

std::string_view trim_unicode_whitespace_start(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = space_length_at(text, at);
    if (length == 0) break;
    at += length;
  }
  return text.substr(at);
}

std::string_view trim_unicode_whitespace_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    // The decoded length must cover the whole step back. For a space followed by a stray 0x80,
    // start lands on the space, but length 1 differs from distance 2, so trimming stops and both
    // bytes stay.
    if (space_length_at(text, start) != end - start) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  return trim_unicode_whitespace_end(trim_unicode_whitespace_start(text));
}

}  // namespace tavum::shogi
