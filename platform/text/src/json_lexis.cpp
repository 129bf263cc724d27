#include "tavum_text/json_lexis.hpp"

#include <algorithm>

namespace tavum::text {

TextPlace place_of(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const std::size_t last_newline = before.rfind('\n');
  if (last_newline == std::string_view::npos) return {1, offset};
  const auto newlines =
      std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(last_newline), '\n');
  return {static_cast<std::size_t>(newlines) + 2, offset - last_newline - 1};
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

}  // namespace tavum::text
