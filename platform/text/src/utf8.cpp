#include "tavum_text/utf8.hpp"

#include <cstring>

namespace tavum::text {

std::size_t valid_utf8_prefix(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Runs of ASCII, the bulk of most texts, are skipped eight bytes at a time.
    while (pos + 8 <= bytes.size()) {
      unsigned long long word = 0;
      std::memcpy(&word, bytes.data() + pos, sizeof word);
      if ((word & 0x8080808080808080ull) != 0) break;
      pos += 8;
    }
    if (pos == bytes.size()) break;
    const Utf8Sequence sequence = read_utf8(bytes, pos);
    if (!sequence.code_point) return pos;
    pos += sequence.length;
  }
  return pos;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string replace_invalid_utf8(std::string_view bytes, Replacement replacement) {
  std::size_t pos = valid_utf8_prefix(bytes);
  std::string out(bytes.substr(0, pos));
  out.reserve(bytes.size() + 2);
  while (pos < bytes.size()) {
    const Utf8Sequence sequence = read_utf8(bytes, pos);
    if (sequence.code_point) {
      out.append(bytes.substr(pos, sequence.length));
      pos += sequence.length;
    } else {
      out += "\xEF\xBF\xBD";
      pos += replacement == Replacement::EachByte ? 1 : sequence.length;
    }
  }
  return out;
}

}  // namespace tavum::text
