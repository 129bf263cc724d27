// Text codecs for record files and engine output, as the WHATWG Encoding Standard defines them:
// strict UTF-8, UTF-16LE and UTF-16BE, byte-order-mark sniffing, and the Shift_JIS decoder and encoder
// (with the Windows code page 932 extensions). `decode` never replaces anything: a malformed sequence
// is an error. `decode_replacing` is the standard's replacement mode, for text that must be shown
// whatever it holds.
//
//   auto text = kifu_convert::decode_with_bom(bytes, kifu_convert::Encoding::ShiftJis);
//   if (!text) { /* text.error().offset is where the bytes stopped making sense */ }
//   std::string shown = kifu_convert::decode_replacing(bytes, kifu_convert::Encoding::ShiftJis);
//   auto encoded = kifu_convert::encode_shift_jis("▲７六歩");  // error when a character has no mapping
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kifu_convert {

enum class Encoding : std::uint8_t { Utf8, Utf16Le, Utf16Be, ShiftJis };

// Where decoding stopped: the byte offset of the sequence that is malformed or cut off at the end.
struct DecodeError {
  Encoding encoding = Encoding::Utf8;
  std::size_t offset = 0;
  friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

// Decodes the whole input into UTF-8 text. A byte-order mark is not treated specially here.
std::expected<std::string, DecodeError> decode(std::string_view bytes, Encoding encoding);

// Decodes the whole input, each malformed sequence becoming one U+FFFD where the standard's decoder
// puts one (a byte that breaks a sequence, when it could begin one, is read again). No byte-order mark
// is treated specially.
std::string decode_replacing(std::string_view bytes, Encoding encoding);

struct ByteOrderMark {
  Encoding encoding = Encoding::Utf8;
  std::size_t length = 0;
};

// EF BB BF (UTF-8), FF FE (UTF-16LE) or FE FF (UTF-16BE) at the start of the bytes.
std::optional<ByteOrderMark> sniff_byte_order_mark(std::string_view bytes);

// Decodes with the encoding a byte-order mark names (dropping the mark), else with `encoding`.
std::expected<std::string, DecodeError> decode_with_bom(std::string_view bytes, Encoding encoding);

// A character the Shift_JIS encoder cannot represent, and its byte offset in the UTF-8 input
// (invalid UTF-8 input reports U+FFFD at the offending byte).
struct UnmappableCharacter {
  char32_t code_point = 0;
  std::size_t offset = 0;
  friend bool operator==(const UnmappableCharacter&, const UnmappableCharacter&) = default;
};

// Encodes UTF-8 text as Shift_JIS, or reports the first character that does not map.
std::expected<std::string, UnmappableCharacter> encode_shift_jis(std::string_view text);

}  // namespace kifu_convert
