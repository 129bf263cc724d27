#include "kifu_convert/record_bytes.hpp"

#include <utility>

#include "kifu_convert/text_encoding.hpp"

namespace kifu_convert {

std::optional<std::string> decode_record_bytes(std::string_view bytes, RecordEncodings encodings) {
  if (auto text = decode_with_bom(bytes, Encoding::Utf8)) return std::move(*text);
  // With a byte-order mark the first try already used the encoding it names.
  if (encodings == RecordEncodings::Utf8OrShiftJis && !sniff_byte_order_mark(bytes)) {
    if (auto text = decode(bytes, Encoding::ShiftJis)) return std::move(*text);
  }
  return std::nullopt;
}

}  // namespace kifu_convert
