#include "kifu_convert/text_encoding.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "tavum_text/utf8.hpp"

namespace kifu_convert {
namespace {

#include "text/jis0208_table.inc"

// Pointers 8836 to 10715 are the user-defined area, decoded to U+E000 onwards and never encoded.
constexpr std::size_t kEudcFirst = 8836;
constexpr std::size_t kEudcLast = 10715;
// The encoder skips the NEC row 13 duplicates at 8272 to 8835 so that each code point gets the
// pointer Windows writes for it.
constexpr std::size_t kEncoderSkipFirst = 8272;
constexpr std::size_t kEncoderSkipLast = 8835;


using ::tavum::text::read_utf8;
using ::tavum::text::write_utf8;
using ::tavum::text::Replacement;
using ::tavum::text::Utf8Sequence;

// Reads one strict UTF-8 sequence at `pos`; returns the code point and advances, or nothing.
std::optional<char32_t> next_utf8(std::string_view bytes, std::size_t& pos) {
  const Utf8Sequence step = read_utf8(bytes, pos);
  if (step.code_point) pos += step.length;
  return step.code_point;
}

// The UTF-8 form of the character at each two-byte pointer (a length of 0 where there is none), so
// that decoding copies a character's bytes rather than encoding its code point: two-byte characters
// make up most of a Japanese record's bytes.
struct Utf8Form {
  char bytes[3] = {};
  std::uint8_t length = 0;
};
using DecoderTable = std::array<Utf8Form, kJis0208Size>;

std::unique_ptr<DecoderTable> build_decoder_table() {
  auto table = std::make_unique<DecoderTable>();
  for (std::size_t pointer = 0; pointer < kJis0208Size; ++pointer) {
    char32_t cp = 0;
    if (pointer >= kEudcFirst && pointer <= kEudcLast) {
      cp = static_cast<char32_t>(0xE000 + (pointer - kEudcFirst));
    } else if (kJis0208[pointer] != 0) {
      cp = kJis0208[pointer];
    }
    if (cp == 0) continue;
    char written[4];
    const std::size_t length = write_utf8(written, cp);  // at most three: the table is the basic plane
    Utf8Form& form = (*table)[pointer];
    std::memcpy(form.bytes, written, length);
    form.length = static_cast<std::uint8_t>(length);
  }
  return table;
}

const DecoderTable& decoder_table() {
  static const std::unique_ptr<DecoderTable> table = build_decoder_table();
  return *table;
}

// Where a decoder met a malformed sequence: in the fatal mode decoding stops there; in the
// replacement mode the sequence becomes U+FFFD and decoding goes on.
//
// The text is written in place into a buffer sized once for the longest output the input can give
// (three UTF-8 bytes per input byte: a one-byte half-width katakana or a replaced byte).
class DecodeOutput {
 public:
  DecodeOutput(Encoding encoding, bool fatal, std::size_t input_size)
      : encoding_(encoding), fatal_(fatal), buffer_(std::make_unique_for_overwrite<char[]>(input_size * 3 + 4)) {}
  void append(char32_t cp) { size_ += write_utf8(buffer_.get() + size_, cp); }
  // Decodes the run of well-formed Shift_JIS two-byte characters at `pos` and moves `pos` past it;
  // returns the number of bytes read (0 when the bytes at `pos` do not start one). Japanese words are
  // such runs; the output end stays in a local while the run is written.
  std::size_t append_two_byte_run(std::string_view bytes, std::size_t& pos, const DecoderTable& table) {
    const std::size_t start = pos;
    std::size_t at = pos;
    char* write = buffer_.get() + size_;
    while (bytes.size() - at >= 2) {
      const auto lead = static_cast<unsigned char>(bytes[at]);
      if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC))) break;
      const auto trail = static_cast<unsigned char>(bytes[at + 1]);
      if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))) break;
      const std::size_t lead_offset = lead < 0xA0 ? 0x81 : 0xC1;
      const std::size_t trail_offset = trail < 0x7F ? 0x40 : 0x41;
      const std::size_t pointer = (lead - lead_offset) * 188 + trail - trail_offset;
      if (pointer >= table.size() || table[pointer].length == 0) break;
      std::memcpy(write, table[pointer].bytes, 3);
      write += table[pointer].length;
      at += 2;
    }
    size_ = static_cast<std::size_t>(write - buffer_.get());
    pos = at;
    return at - start;
  }
  // Copies the ASCII bytes at `pos` (each its own character in UTF-8 and in Shift_JIS alike) and moves
  // `pos` past them. Record text is mostly ASCII runs between Japanese words, many of them a few bytes
  // long: eight bytes are stored at a time, whatever follows the run among them overwritten by the
  // next character, which the buffer's room for three output bytes per input byte allows.
  void append_ascii_run(std::string_view bytes, std::size_t& pos) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    while (bytes.size() - pos >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + pos, 8);
      std::memcpy(buffer_.get() + size_, &word, 8);
      const std::uint64_t high = word & kHighBits;
      if (high != 0) {
        // The bytes before the first one with its high bit set, the first in memory being the lowest
        // byte of the word on a little-endian machine.
        const int zeros =
            std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high);
        const auto ascii = static_cast<std::size_t>(zeros / 8);
        size_ += ascii;
        pos += ascii;
        return;
      }
      size_ += 8;
      pos += 8;
    }
    while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80)
      buffer_[size_++] = bytes[pos++];
  }
  // False when decoding has to stop.
  bool malformed(std::size_t offset) {
    if (fatal_) {
      error_ = DecodeError{encoding_, offset};
      return false;
    }
    append(0xFFFD);
    return true;
  }
  // The text gets exactly the room it needs: it outlives the decoding.
  std::expected<std::string, DecodeError> finish() {
    if (error_) return std::unexpected(*error_);
    return std::string(buffer_.get(), size_);
  }

 private:
  Encoding encoding_;
  bool fatal_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::optional<DecodeError> error_;
};

std::expected<std::string, DecodeError> decode_utf8(std::string_view bytes, bool fatal) {
  // Valid input is its own text: check first, copy once.
  const std::size_t valid = ::tavum::text::valid_utf8_prefix(bytes);
  if (valid == bytes.size()) return std::string(bytes);
  if (fatal) return std::unexpected(DecodeError{Encoding::Utf8, valid});
  return ::tavum::text::replace_invalid_utf8(bytes, Replacement::MaximalSubpart);
}

std::expected<std::string, DecodeError> decode_utf16(std::string_view bytes, Encoding encoding, bool fatal) {
  const bool little = encoding == Encoding::Utf16Le;
  const auto unit = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return little ? static_cast<char32_t>(first | (second << 8))
                  : static_cast<char32_t>((first << 8) | second);
  };
  DecodeOutput out(encoding, fatal, bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 2) {
      out.malformed(pos);
      break;
    }
    const char32_t first = unit(pos);
    if (first >= 0xD800 && first <= 0xDBFF && bytes.size() - pos >= 4) {
      const char32_t second = unit(pos + 2);
      if (second >= 0xDC00 && second <= 0xDFFF) {
        out.append(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        pos += 4;
        continue;
      }
    }
    if (first >= 0xD800 && first <= 0xDFFF) {
      // A lone surrogate; the unit after an unpaired lead is read again on its own, and a lead
      // followed by a single last byte is one malformed sequence.
      if (!out.malformed(pos) || bytes.size() - pos == 3) break;
    } else {
      out.append(first);
    }
    pos += 2;
  }
  return out.finish();
}

std::expected<std::string, DecodeError> decode_shift_jis(std::string_view bytes, bool fatal) {
  const DecoderTable& table = decoder_table();
  DecodeOutput out(Encoding::ShiftJis, fatal, bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
      out.append_ascii_run(bytes, pos);
      continue;
    }
    if (out.append_two_byte_run(bytes, pos, table) != 0) continue;
    if (lead == 0x80) {
      out.append(lead);
      ++pos;
      continue;
    }
    if (lead >= 0xA1 && lead <= 0xDF) {
      out.append(0xFF61 + static_cast<char32_t>(lead - 0xA1));
      ++pos;
      continue;
    }
    if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) || pos + 1 >= bytes.size()) {
      if (!out.malformed(pos)) break;
      ++pos;
      continue;
    }
    // The run above took every pair that stands for a character: this one does not.
    const auto trail = static_cast<unsigned char>(bytes[pos + 1]);
    if (!out.malformed(pos)) break;
    // An ASCII trail byte is read again on its own; any other is part of the malformed pair.
    pos += trail < 0x80 ? 1 : 2;
  }
  return out.finish();
}

std::expected<std::string, DecodeError> decode_in_mode(std::string_view bytes, Encoding encoding, bool fatal) {
  switch (encoding) {
    case Encoding::Utf8:
      return decode_utf8(bytes, fatal);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
      return decode_utf16(bytes, encoding, fatal);
    case Encoding::ShiftJis:
      return decode_shift_jis(bytes, fatal);
  }
  return std::unexpected(DecodeError{encoding, 0});
}

// Code point (basic plane) to pointer + 1, 0 for none.
using EncoderTable = std::array<std::uint16_t, 0x10000>;

std::unique_ptr<EncoderTable> build_encoder_table() {
  auto table = std::make_unique<EncoderTable>();
  table->fill(0);
  for (std::size_t pointer = 0; pointer < kJis0208Size; ++pointer) {
    if (pointer >= kEncoderSkipFirst && pointer <= kEncoderSkipLast) continue;
    const std::uint16_t cp = kJis0208[pointer];
    // The first pointer of a code point wins (the JIS X 0208 one over the IBM duplicates).
    if (cp != 0 && (*table)[cp] == 0) (*table)[cp] = static_cast<std::uint16_t>(pointer + 1);
  }
  return table;
}

const EncoderTable& encoder_table() {
  static const std::unique_ptr<EncoderTable> table = build_encoder_table();
  return *table;
}

}  // namespace

std::expected<std::string, DecodeError> decode(std::string_view bytes, Encoding encoding) {
  return decode_in_mode(bytes, encoding, true);
}

std::string decode_replacing(std::string_view bytes, Encoding encoding) {
  return *decode_in_mode(bytes, encoding, false);
}

std::optional<ByteOrderMark> sniff_byte_order_mark(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return ByteOrderMark{Encoding::Utf8, 3};
  if (bytes.starts_with("\xFF\xFE")) return ByteOrderMark{Encoding::Utf16Le, 2};
  if (bytes.starts_with("\xFE\xFF")) return ByteOrderMark{Encoding::Utf16Be, 2};
  return std::nullopt;
}

std::expected<std::string, DecodeError> decode_with_bom(std::string_view bytes, Encoding encoding) {
  if (const auto mark = sniff_byte_order_mark(bytes)) {
    auto text = decode(bytes.substr(mark->length), mark->encoding);
    if (!text) text.error().offset += mark->length;
    return text;
  }
  return decode(bytes, encoding);
}

std::expected<std::string, UnmappableCharacter> encode_shift_jis(std::string_view text) {
  const EncoderTable& table = encoder_table();
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const std::optional<char32_t> decoded = next_utf8(text, pos);
    if (!decoded) return std::unexpected(UnmappableCharacter{0xFFFD, start});
    char32_t cp = *decoded;
    if (cp <= 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    if (cp == 0x00A5) {
      out += '\x5C';
      continue;
    }
    if (cp == 0x203E) {
      out += '\x7E';
      continue;
    }
    if (cp >= 0xFF61 && cp <= 0xFF9F) {
      out += static_cast<char>(cp - 0xFF61 + 0xA1);
      continue;
    }
    if (cp == 0x2212) cp = 0xFF0D;
    const std::uint16_t entry = cp < 0x10000 ? table[cp] : 0;
    if (entry == 0) return std::unexpected(UnmappableCharacter{*decoded, start});
    const std::size_t pointer = entry - 1u;
    const std::size_t lead = pointer / 188;
    const std::size_t trail = pointer % 188;
    out += static_cast<char>(lead + (lead < 0x1F ? 0x81 : 0xC1));
    out += static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41));
  }
  return out;
}

}  // namespace kifu_convert
