#pragma once
// Strict UTF-8 as the WHATWG Encoding Standard defines it: no overlong forms, no surrogates, nothing
// above U+10FFFF. One step function (inline, since decoders call it per character), a validator, an
// appender and a lossy replacement.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavum::text {

// One sequence at a position: its code point and length, or (malformed) no code point and the length
// of the maximal subpart, the bytes that one U+FFFD replaces; the byte that breaks a sequence is read
// again as the start of the next one.
struct Utf8Sequence {
  std::optional<char32_t> code_point;
  std::size_t length = 1;
};

// `pos` is below `bytes.size()`.
inline Utf8Sequence read_utf8(std::string_view bytes, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  // The second byte's range rules out overlong forms, surrogates and code points above U+10FFFF.
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return {std::nullopt, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (pos + i >= bytes.size()) return {std::nullopt, i};
    const unsigned char trail = byte(pos + i);
    if (trail < lower || trail > upper) return {std::nullopt, i};
    lower = 0x80;
    upper = 0xBF;
    cp = (cp << 6) | (trail & 0x3Fu);
  }
  return {cp, length};
}

// The length of the longest valid prefix: the offset of the first malformed sequence, or the size.
std::size_t valid_utf8_prefix(std::string_view bytes);

// Most texts the writers check are short and ASCII: those are answered here, without a call.
inline bool is_valid_utf8(std::string_view bytes) {
  std::size_t ascii = 0;
  while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
  return ascii == bytes.size() || valid_utf8_prefix(bytes.substr(ascii)) == bytes.size() - ascii;
}

// Writes the UTF-8 form of a scalar value at `out`, which has room for four bytes, and returns its
// length. Inline: the decoders write one character at a time into a buffer sized once.
inline std::size_t write_utf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// Appends the UTF-8 form of a code point, which the caller has checked is a scalar value.
void append_utf8(std::string& out, char32_t code_point);

// How much of a malformed sequence one U+FFFD replaces: every byte that starts no valid sequence
// (what the JSON writers do, so a written text always reads back), or the standard decoder's maximal
// subpart.
enum class Replacement { EachByte, MaximalSubpart };

// The text with each malformed sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view bytes, Replacement replacement);

}  // namespace tavum::text
