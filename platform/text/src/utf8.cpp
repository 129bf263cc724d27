#include "tavum_text/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace tavum::text {

namespace {

// The length of the valid sequence whose lead byte (0x80 or above) is at `pos`, or 0. Only the
// validator's question, so no code point is put together.
std::size_t sequence_length(const unsigned char* data, std::size_t size, std::size_t pos) {
  const unsigned char lead = data[pos];
  std::size_t length = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > size) return 0;
  if (data[pos + 1] < lower || data[pos + 1] > upper) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (data[pos + i] < 0x80 || data[pos + i] > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t pos = 0;
  while (pos < size) {
    if (data[pos] < 0x80) {
      ++pos;
      // Long runs of ASCII, the bulk of many texts, are skipped eight bytes at a time.
      while (pos + 8 <= size) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + pos, sizeof word);
        if ((word & 0x8080808080808080ull) != 0) break;
        pos += 8;
      }
      continue;
    }
    const std::size_t length = sequence_length(data, size, pos);
    if (length == 0) return pos;
    pos += length;
  }
  return pos;
}

void append_utf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, write_utf8(bytes, cp));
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
