#include "tavum_text/json_lexis.hpp"

#include <algorithm>
#include <cstring>

namespace tavum::text {

namespace {

bool ends_plain_run(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

TextPlace place_of(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const std::size_t last_newline = before.rfind('\n');
  if (last_newline == std::string_view::npos) return {1, offset};
  const auto newlines = std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(last_newline), '\n');
  return {static_cast<std::size_t>(newlines) + 2, offset - last_newline - 1};
}

std::size_t json_plain_run_end(std::string_view text, std::size_t pos) {
  // Eight bytes at a time: a control byte, a quote or a backslash shows as a set high bit in one of
  // the word tests.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const auto has_zero_byte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; };
  std::size_t at = pos;
  while (at < text.size() && text.size() - at >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    const bool control = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
    if (control || has_zero_byte(word ^ (kOnes * '"')) || has_zero_byte(word ^ (kOnes * '\\'))) break;
    at += 8;
  }
  while (at < text.size() && !ends_plain_run(static_cast<unsigned char>(text[at])))
    ++at;
  return at;
}

JsonHexUnit scan_json_hex4(std::string_view text, std::size_t pos) {
  unsigned value = 0;
  for (std::size_t i = pos; i < pos + 4; ++i) {
    if (i >= text.size()) return {std::nullopt, text.size()};
    const int digit = json_hex_digit(text[i]);
    if (digit < 0) return {std::nullopt, i};
    value = (value << 4) | static_cast<unsigned>(digit);
  }
  return {static_cast<std::uint16_t>(value), pos + 4};
}

JsonNumberScan scan_json_number(std::string_view text, std::size_t pos) {
  JsonNumberScan scan;
  std::size_t at = pos;
  const auto fault = [&](std::size_t where) {
    scan.fault = where >= text.size() ? JsonNumberScan::Fault::EndOfText : JsonNumberScan::Fault::Invalid;
    scan.end = std::min(where, text.size());
    return scan;
  };
  const auto digit_at = [&](std::size_t i) { return i < text.size() && is_digit(text[i]); };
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
