// The small rules that the KIF and KI2 header and move sections are built from. Each rule reads
// from the front of `text` and, on success, advances it past what it read; a rule that fails leaves
// `text` exactly as it was. Literals compare byte for byte (the text is UTF-8), and the end of the
// text is always final.
//
//   std::string_view text = "▲７六歩\n";
//   auto mark = kifu_convert::kif::word_choice(text, kMoveMarks);  // JkfColor::Black, text = "７六歩\n"
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "kifu_convert/jkf.hpp"

namespace kifu_convert::kif {

// One entry of a `word_choice` table: up to two written forms of one word, and its value.
template <typename T>
struct Word {
  std::string_view form;
  T value;
  std::string_view other_form = {};
};

// Whether the text starts with the word. The words here are a few bytes long, so a byte loop beats
// a library comparison call.
inline bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  // Japanese characters share their first bytes; the last byte tells most of them apart at once.
  if (!word.empty() && text[word.size() - 1] != word.back()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (text[i] != word[i]) return false;
  }
  return true;
}

// Tries the entries in order (each entry's first form before its second) and consumes the first
// literal that matches the front of the text.
template <typename T>
std::optional<T> word_choice(std::string_view& text, std::span<const Word<T>> words) {
  for (const Word<T>& word : words) {
    if (!word.form.empty() && starts_with_word(text, word.form)) {
      text.remove_prefix(word.form.size());
      return word.value;
    }
    if (!word.other_form.empty() && starts_with_word(text, word.other_form)) {
      text.remove_prefix(word.other_form.size());
      return word.value;
    }
  }
  return std::nullopt;
}

// Consumes `literal` when the text starts with it.
inline bool literal(std::string_view& text, std::string_view literal) {
  if (!starts_with_word(text, literal)) return false;
  text.remove_prefix(literal.size());
  return true;
}

// LF, or one or more CRs followed by LF (CR LF, and the CR CR LF of some old writers).
inline bool line_end(std::string_view& text) {
  // Some old writers end lines with CR CR LF; the extra CRs belong to the line end.
  std::size_t crs = 0;
  while (crs < text.size() && text[crs] == '\r')
    ++crs;
  if (crs == text.size() || text[crs] != '\n') return false;
  text.remove_prefix(crs + 1);
  return true;
}
// The offset of the first CR or LF, or the text's size when it holds neither.
std::size_t line_break_at(std::string_view text);
// Everything before the first CR or LF (possibly empty); fails when the first CR does not begin a
// line end.
std::optional<std::string_view> rest_of_line(std::string_view& text);
// A line end, or success without consuming at the very end of the text.
inline bool line_end_or_eof(std::string_view& text) {
  return text.empty() || line_end(text);
}
// Zero or more ASCII spaces and tabs.
inline void blank_run(std::string_view& text) {
  std::size_t count = 0;
  while (count < text.size() && (text[count] == ' ' || text[count] == '\t'))
    ++count;
  text.remove_prefix(count);
}
// One or more ASCII digits.
inline std::optional<std::string_view> digit_run(std::string_view& text) {
  std::size_t count = 0;
  while (count < text.size() && text[count] >= '0' && text[count] <= '9')
    ++count;
  if (count == 0) return std::nullopt;
  std::string_view digits = text.substr(0, count);
  text.remove_prefix(count);
  return digits;
}
// Zero or more ASCII spaces and U+3000 IDEOGRAPHIC SPACE.
void separator_run(std::string_view& text);
// A line holding nothing but ASCII spaces and tabs, with its line end. An empty line is always taken
// alone, whether it ends in LF or CR LF.
bool blank_line(std::string_view& text);
// A line whose first character cannot start a move line or a comment (none of space, tab, digit, "*",
// "▲", "△", CR, LF): a table heading, a closing line, a variation heading. Its text is dropped.
bool other_line(std::string_view& text);

namespace detail {
// The digits are read and added up in one pass: a digit run that does not fit fails wherever it
// stops fitting, and the text is left as it was.
template <typename T>
std::optional<T> number_of_width(std::string_view& text) {
  std::size_t count = 0;
  std::uint64_t value = 0;
  for (; count < text.size() && text[count] >= '0' && text[count] <= '9'; ++count) {
    auto digit = static_cast<std::uint64_t>(text[count] - '0');
    if constexpr (sizeof(T) < sizeof(std::uint64_t)) {
      // The wide value cannot overflow before it passes the narrow maximum.
      value = value * 10 + digit;
      if (value > std::numeric_limits<T>::max()) return std::nullopt;
    } else {
      if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
  }
  if (count == 0) return std::nullopt;
  text.remove_prefix(count);
  return static_cast<T>(value);
}
}  // namespace detail

// A digit run read as an unsigned 8-bit or 64-bit value; fails (consuming nothing) when it does not fit.
inline std::optional<std::uint8_t> small_number(std::string_view& text) {
  return detail::number_of_width<std::uint8_t>(text);
}
inline std::optional<std::uint64_t> large_number(std::string_view& text) {
  return detail::number_of_width<std::uint64_t>(text);
}

// One Japanese piece glyph ("歩" … "竜", two-character glyphs such as "成銀" included).
std::optional<Kind> piece_glyph(std::string_view& text);
// One kanji numeral from "一" to "十八", the two-character numerals tried first.
std::optional<std::uint8_t> kanji_count(std::string_view& text);

// The byte length of the UTF-8 character that starts the text (1 for a stray byte, 0 on empty text).
std::size_t character_length(std::string_view text);

}  // namespace kifu_convert::kif
