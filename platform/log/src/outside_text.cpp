/*
 * Makes text from elsewhere fit for one log line by decoding it as UTF-8 and replacing control
 * characters and malformed bytes, with a separate check that tells whether any such replacement is
 * due.
 */
#include "tavum_log/outside_text.hpp"

#include <fmt/format.h>

#include "tavum_text/utf8.hpp"

namespace tavum::log {
namespace {

bool is_control(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

std::string escape_of(char32_t c) {
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  if (c < 0x80) return fmt::format("\\x{:02x}", static_cast<unsigned>(c));
  return fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
}

}  // namespace

std::string outside_text(std::string_view text, std::size_t limit) {
  constexpr std::string_view kCut = "…";
  std::string out;
  out.reserve(std::min(text.size(), limit) + kCut.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const text::Utf8Sequence sequence = text::read_utf8(text, pos);
    std::string piece;
    if (!sequence.code_point) {
      piece = "\xEF\xBF\xBD";
    } else if (is_control(*sequence.code_point)) {
      piece = escape_of(*sequence.code_point);
    } else {
      piece.assign(text.substr(pos, sequence.length));
    }
    // The limit counts bytes of output, after escaping, and the cut mark comes on top of it.
    // "ab\ncd" with limit 3 holds "ab", the two-byte escape would make 4, so the result is "ab…"
    // with no half escape.
    if (out.size() + piece.size() > limit) {
      out += kCut;
      return out;
    }
    out += piece;
    pos += sequence.length;
  }
  return out;
}

bool needs_escaping(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const text::Utf8Sequence sequence = text::read_utf8(text, pos);
    if (!sequence.code_point || is_control(*sequence.code_point)) return true;
    pos += sequence.length;
  }
  return false;
}

}  // namespace tavum::log
