/*
 * Converts between bytes and Base64 text and between bytes and raw DEFLATE streams, using a lookup
 * table for the first and zlib for the second. The functions share no changing state and report
 * failures as text in the returned `expected`. Decoding is stricter than a lenient reader would
 * be: non-canonical padding, cut-off streams and trailing bytes are errors.
 */
#include "src/record/converter/codec.hpp"

#include <zlib.h>

#include <array>
#include <cstdint>

namespace tavum::shogi::converter {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each byte to its six-bit value, or to -1 where it is not in the alphabet. "=" is not in it
// either, so padding in a wrong place fails as an invalid symbol.
constexpr std::array<std::int8_t, 256> decode_table() {
  std::array<std::int8_t, 256> table{};
  for (auto& value : table)
    value = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr std::array<std::int8_t, 256> kDecode = decode_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                            (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                            std::uint32_t{static_cast<unsigned char>(bytes[i + 2])};
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero bits. The single byte 0x41 gives n = 0x410000, whose first
    // two groups are both 16, hence "QQ==".
    std::uint32_t n = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
    if (rest == 2) n |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Empty text decodes to an empty string. "QQ==" gives the byte 0x41, whereas "QR==" is refused at
// offset 1: its n is 0x411000, and the low 16 bits, which would be dropped, are not zero.
std::expected<std::string, std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::unexpected(std::string("Invalid input length"));
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding is recognised only in the last group, and a "=" in third place only when the fourth
    // is one too.
    std::size_t padding = 0;
    if (last) {
      if (text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    }
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (k >= 4 - padding) {
        // Shifts without a lookup so that the real symbols still end up in the top bits of the 24.
        n <<= 6;
        continue;
      }
      const std::int8_t value = kDecode[static_cast<unsigned char>(c)];
      if (value < 0)
        return std::unexpected("Invalid symbol " + std::to_string(static_cast<unsigned char>(c)) +
                               ", offset " + std::to_string(i + k) + ".");
      n = (n << 6) | static_cast<std::uint32_t>(value);
    }
    // Canonical padding: the bits the padding stands over must be zero.
    if ((padding == 1 && (n & 0xFF) != 0) || (padding == 2 && (n & 0xFFFF) != 0))
      return std::unexpected("Invalid last symbol, offset " + std::to_string(i + 3 - padding) + ".");
    // A group yields three bytes less its padding.
    out += static_cast<char>((n >> 16) & 0xFF);
    if (padding < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

std::expected<std::string, std::string> deflate_raw(std::string_view bytes) {
  z_stream stream{};
  // Negative window bits select a raw stream without header or checksum; 15 stands for a 32 KiB
  // window.
  if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::unexpected(std::string("deflate initialisation failed"));
  std::string out;
  // `deflateBound` gives the worst-case size for this stream's settings, so a single `deflate`
  // call with Z_FINISH has room to complete. The unused tail is cut off below.
  out.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const std::size_t written = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::unexpected(std::string("deflate did not finish the stream"));
  out.resize(written);
  return out;
}

std::expected<std::string, std::string> inflate_raw(std::string_view bytes, std::size_t max_output) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK)
    return std::unexpected(std::string("inflate initialisation failed"));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  std::array<char, 64 * 1024> chunk{};
  int result = Z_OK;
  // Each turn fills at most one chunk. The loop goes on after the input is used up, because zlib
  // may still hold output that did not fit.
  while (result != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) {
      const std::string message = stream.msg != nullptr ? stream.msg : "corrupt deflate stream";
      inflateEnd(&stream);
      // zlib reports Z_BUF_ERROR when it can make no progress; with a fresh output chunk that
      // means the input has run out.
      return std::unexpected(result == Z_BUF_ERROR ? std::string("deflate stream is cut off") : message);
    }
    const std::size_t produced = chunk.size() - stream.avail_out;
    // Checked before appending, so `out` never grows past the limit; exactly `max_output` bytes
    // are still accepted.
    if (out.size() + produced > max_output) {
      inflateEnd(&stream);
      return std::unexpected("inflated data exceeds " + std::to_string(max_output) + " bytes");
    }
    out.append(chunk.data(), produced);
    // The last input was taken without ending the stream or producing output, so no further turn
    // could help.
    if (result != Z_STREAM_END && stream.avail_in == 0 && produced == 0) {
      inflateEnd(&stream);
      return std::unexpected(std::string("deflate stream is cut off"));
    }
  }
  const bool trailing = stream.avail_in != 0;
  inflateEnd(&stream);
  if (trailing) return std::unexpected(std::string("bytes after the end of the deflate stream"));
  return out;
}

}  // namespace tavum::shogi::converter
