#include "kif/line_rules.hpp"

#include <array>
#include <cstring>
#include <limits>

namespace kifu_convert::kif {
namespace {

constexpr std::array<Word<Kind>, 14> kPieceGlyphs{{
    {"歩", Kind::Fu},
    {"香", Kind::Ky},
    {"桂", Kind::Ke},
    {"銀", Kind::Gi},
    {"金", Kind::Ki},
    {"角", Kind::Ka},
    {"飛", Kind::Hi},
    {"玉", Kind::Ou, "王"},
    {"と", Kind::To},
    {"杏", Kind::Ny, "成香"},
    {"圭", Kind::Nk, "成桂"},
    {"全", Kind::Ng, "成銀"},
    {"馬", Kind::Um},
    {"龍", Kind::Ry, "竜"},
}};

// The two-character numerals come first so that "十八" is not read as "十".
constexpr std::array<Word<std::uint8_t>, 18> kKanjiCounts{{
    {"十八", 18},
    {"十七", 17},
    {"十六", 16},
    {"十五", 15},
    {"十四", 14},
    {"十三", 13},
    {"十二", 12},
    {"十一", 11},
    {"十", 10},
    {"九", 9},
    {"八", 8},
    {"七", 7},
    {"六", 6},
    {"五", 5},
    {"四", 4},
    {"三", 3},
    {"二", 2},
    {"一", 1},
}};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::size_t line_break_at(std::string_view text) {
  // Eight bytes at a time: a byte equal to CR or LF turns into a zero byte after the matching xor,
  // and the usual zero-byte test finds it. Lines are tens of bytes long, so this stops early.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const auto has_zero_byte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; };
  std::size_t at = 0;
  while (text.size() - at >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    if (has_zero_byte(word ^ (kOnes * '\n')) || has_zero_byte(word ^ (kOnes * '\r'))) break;
    at += 8;
  }
  while (at < text.size() && text[at] != '\r' && text[at] != '\n')
    ++at;
  return at;
}

std::optional<std::string_view> rest_of_line(std::string_view& text) {
  const std::size_t end = line_break_at(text);
  if (end < text.size() && text[end] == '\r') {
    std::size_t after = text.find_first_not_of('\r', end);
    if (after == std::string_view::npos || text[after] != '\n') return std::nullopt;
  }
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end);
  return line;
}

void separator_run(std::string_view& text) {
  while (literal(text, " ") || literal(text, "　")) {
  }
}

bool blank_line(std::string_view& text) {
  std::string_view rest = text;
  blank_run(rest);
  if (!line_end(rest)) return false;
  text = rest;
  return true;
}

bool other_line(std::string_view& text) {
  if (text.empty()) return false;
  char first = text.front();
  if (is_blank(first) || first == '\r' || first == '\n' || first == '*' || (first >= '0' && first <= '9') ||
      text.starts_with("▲") || text.starts_with("△")) {
    return false;
  }
  std::string_view rest = text;
  rest.remove_prefix(character_length(rest));
  if (!rest_of_line(rest) || !line_end(rest)) return false;
  text = rest;
  return true;
}

std::optional<Kind> piece_glyph(std::string_view& text) {
  return word_choice<Kind>(text, kPieceGlyphs);
}

std::optional<std::uint8_t> kanji_count(std::string_view& text) {
  return word_choice<std::uint8_t>(text, kKanjiCounts);
}

std::size_t character_length(std::string_view text) {
  if (text.empty()) return 0;
  auto lead = static_cast<unsigned char>(text.front());
  std::size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  if (length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace kifu_convert::kif
