/*
 * Whitespace helpers that work on views and copy no characters, so the results are valid only as
 * long as the caller's text.
 */
#include "src/record/core/text.hpp"

namespace tavum::shogi {

bool is_whitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> split_whitespace(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_whitespace(text[i]))
      ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_whitespace(text[i]))
      ++i;
    // Trailing whitespace ends the text with an empty run, which is not a token; a blank text thus
    // gives an empty list.
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

std::string_view trim_whitespace(std::string_view text) {
  while (!text.empty() && is_whitespace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_whitespace(text.back()))
    text.remove_suffix(1);
  return text;
}

}  // namespace tavum::shogi
