#pragma once
// The lexical pieces of JSON text that both JSON readers share (the JSON layer's and the record
// format's): string runs, escapes, surrogate pairs and numbers. Each piece says where it stopped and
// why; the readers word their messages and place their columns in their own ways, which other code
// pins, so no message is made here.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace tavum::text {

// Where an offset stands in a text: its line (from 1) and how many bytes of that line come before it.
// The readers' columns are these bytes, or one more.
struct TextPlace {
  std::size_t line = 1;
  std::size_t bytes_before = 0;
};
// `offset` is at most the text's size.
TextPlace place_of(std::string_view text, std::size_t offset);

// The value of a hexadecimal digit, or -1.
constexpr int json_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte that a one-letter escape stands for (the letter after the backslash), or none: for 'u',
// which four hex digits follow, and for every letter that starts no escape.
constexpr std::optional<char> json_simple_escape(char letter) {
  switch (letter) {
    case '"':
    case '\\':
    case '/':
      return letter;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return std::nullopt;
  }
}

// The offset of the first byte at or after `pos` that ends a string's plain run (a quote, a
// backslash or a control byte below 0x20), or the text's size. Both the readers and the writer ask
// it: it is the byte that a reader must look at and that a writer must escape.
// `pos` is at most the text's size. Inline, like the number scanner: the readers ask for every string.
std::size_t json_plain_run_end(std::string_view text, std::size_t pos);

// The four hex digits of a \u escape, read from `pos`.
struct JsonHexUnit {
  // Absent when a byte is no hex digit or the text ends first.
  std::optional<std::uint16_t> unit;
  // After the digits; else the offset of the byte that is no hex digit, or the text's size.
  std::size_t stop = 0;
};
JsonHexUnit scan_json_hex4(std::string_view text, std::size_t pos);

constexpr bool is_leading_surrogate(std::uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool is_trailing_surrogate(std::uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
// The code point of a leading and a trailing surrogate.
constexpr char32_t combine_surrogates(std::uint32_t leading, std::uint32_t trailing) {
  return 0x10000 + ((leading - 0xD800) << 10) + (trailing - 0xDC00);
}

// A number's text as JSON writes it: an optional minus, an integer part without leading zeros, an
// optional fraction and an optional exponent.
struct JsonNumberScan {
  enum class Fault : std::uint8_t {
    None,
    // The text ended where a digit was needed.
    EndOfText,
    // A byte that cannot continue the number stands where a digit was needed.
    Invalid,
  };
  Fault fault = Fault::None;
  // After the number; at a fault, the offset of the offending byte (the text's size at its end).
  std::size_t end = 0;
  bool negative = false;
  // Neither a fraction nor an exponent.
  bool integer = true;
  // The integer part's value while it fits in 64 bits (`fits_64`); past that it stops growing.
  std::uint64_t significand = 0;
  bool fits_64 = true;
};
// `pos` is at the minus or the first digit.
JsonNumberScan scan_json_number(std::string_view text, std::size_t pos);

// ---- the inline definitions ----------------------------------------------------------------------

constexpr bool json_ends_plain_run(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == '"' || byte == '\\';
}

constexpr bool json_is_digit(char c) {
  return c >= '0' && c <= '9';
}

inline std::size_t json_plain_run_end(std::string_view text, std::size_t pos) {
  // Eight bytes at a time: a control byte, a quote or a backslash shows as a set high bit in one of
  // the word tests.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const auto has_zero_byte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; };
  std::size_t at = pos;
  while (text.size() - at >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    const bool control = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
    if (control || has_zero_byte(word ^ (kOnes * '"')) || has_zero_byte(word ^ (kOnes * '\\'))) break;
    at += 8;
  }
  while (at < text.size() && !json_ends_plain_run(text[at]))
    ++at;
  return at;
}

inline JsonNumberScan scan_json_number(std::string_view text, std::size_t pos) {
  JsonNumberScan scan;
  std::size_t at = pos;
  const auto fault = [&](std::size_t where) {
    scan.fault = where >= text.size() ? JsonNumberScan::Fault::EndOfText : JsonNumberScan::Fault::Invalid;
    scan.end = where < text.size() ? where : text.size();
    return scan;
  };
  const auto digit_at = [&](std::size_t i) { return i < text.size() && json_is_digit(text[i]); };
  const auto skip_digits = [&] {
    while (digit_at(at))
      ++at;
  };

  if (at < text.size() && text[at] == '-') {
    scan.negative = true;
    ++at;
  }
  if (!digit_at(at)) return fault(at);
  if (text[at] == '0') {
    ++at;
    if (digit_at(at)) return fault(at);
  } else {
    while (digit_at(at)) {
      const auto digit = static_cast<std::uint64_t>(text[at] - '0');
      if (scan.fits_64 && scan.significand > (UINT64_MAX - digit) / 10) scan.fits_64 = false;
      if (scan.fits_64) scan.significand = scan.significand * 10 + digit;
      ++at;
    }
  }
  if (at < text.size() && text[at] == '.') {
    scan.integer = false;
    ++at;
    if (!digit_at(at)) return fault(at);
    skip_digits();
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    scan.integer = false;
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digit_at(at)) return fault(at);
    skip_digits();
  }
  scan.end = at;
  return scan;
}

}  // namespace tavum::text
