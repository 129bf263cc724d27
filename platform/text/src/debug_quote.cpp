#include "tavum_text/debug_quote.hpp"

#include "tavum_text/utf8.hpp"

namespace tavum::text {
namespace {

// Characters that print as nothing or as a mark on their neighbour: controls, the common combining
// marks and variation selectors (which would join the quote before them), format characters,
// private-use characters and noncharacters.
bool is_escaped(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xAD) return true;
  if ((cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
      (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
      cp == 0x3099 || cp == 0x309A || (cp >= 0xE0100 && cp <= 0xE01EF)) {
    return true;
  }
  if ((cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) ||
      cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE007F)) {
    return true;
  }
  if ((cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000) return true;
  return (cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF);
}

// The characters with an escape of their own, or nothing.
std::string_view named_escape(char32_t cp) {
  switch (cp) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case 0: return "\\0";
    default: return {};
  }
}

void append_code_point_escape(std::string& out, char32_t cp) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  char digits[8];
  std::size_t count = 0;
  do {
    digits[count++] = kDigits[cp & 0xF];
    cp >>= 4;
  } while (cp != 0);
  out += "\\u{";
  while (count > 0) out += digits[--count];
  out += '}';
}

}  // namespace

void append_debug_quote(std::string& out, std::string_view text) {
  std::string valid;
  if (!is_valid_utf8(text)) {
    valid = replace_invalid_utf8(text, Replacement::EachByte);
    text = valid;
  }
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Sequence sequence = read_utf8(text, i);
    const char32_t cp = *sequence.code_point;
    if (const std::string_view escape = named_escape(cp); !escape.empty()) {
      out += escape;
    } else if (is_escaped(cp)) {
      append_code_point_escape(out, cp);
    } else {
      out.append(text, i, sequence.length);
    }
    i += sequence.length;
  }
  out += '"';
}

std::string debug_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_debug_quote(out, text);
  return out;
}

}  // namespace tavum::text
