#include "tavum_text/white_space.hpp"

namespace tavum::text {

bool is_white_space(char32_t code_point) {
  switch (code_point) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return code_point >= 0x2000 && code_point <= 0x200A;
  }
}

std::size_t white_space_length_at(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
  const std::size_t left = text.size() - offset;
  const unsigned char lead = byte(0);
  // Every white-space character above ASCII starts with C2, E1, E2 or E3; none of those is a
  // continuation byte, so a match never starts inside another character of valid UTF-8.
  if (lead < 0x80) return is_white_space(lead) ? 1 : 0;
  if (lead == 0xC2 && left >= 2) {
    const char32_t code_point = byte(1) & 0x3Fu;
    return byte(1) >= 0x80 && byte(1) <= 0xBF && is_white_space(0x80 + code_point) ? 2 : 0;
  }
  if (lead >= 0xE1 && lead <= 0xE3 && left >= 3) {
    if (byte(1) < 0x80 || byte(1) > 0xBF || byte(2) < 0x80 || byte(2) > 0xBF) return 0;
    const char32_t code_point = ((lead & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    return is_white_space(code_point) ? 3 : 0;
  }
  return 0;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  std::size_t word_start = 0;
  bool in_word = false;
  while (pos < text.size()) {
    const std::size_t space = white_space_length_at(text, pos);
    if (space == 0) {
      if (!in_word) {
        word_start = pos;
        in_word = true;
      }
      ++pos;
      continue;
    }
    if (in_word) {
      words.push_back(text.substr(word_start, pos - word_start));
      in_word = false;
    }
    pos += space;
  }
  if (in_word) words.push_back(text.substr(word_start));
  return words;
}

std::string_view trim_white_space(std::string_view text) {
  return trim_white_space_end(trim_white_space_start(text));
}

std::string_view trim_white_space_start(std::string_view text) {
  std::size_t start = 0;
  while (const std::size_t space = white_space_length_at(text, start)) start += space;
  return text.substr(start);
}

std::string_view trim_white_space_end(std::string_view text) {
  // The last word ends where the final run of white space begins; scan forward so that multi-byte
  // characters are read from their first byte.
  std::size_t end = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t space = white_space_length_at(text, pos);
    if (space == 0) {
      ++pos;
      end = pos;
    } else {
      pos += space;
    }
  }
  return text.substr(0, end);
}

}  // namespace tavum::text
