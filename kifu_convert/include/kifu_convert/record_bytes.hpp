// The text of a record file's bytes, decoded as record import decodes every file: a byte-order mark
// decides the encoding; without one the bytes are tried as UTF-8, then (where the format allows it)
// as Shift_JIS, the encoding of older record files.
//
//   auto text = kifu_convert::decode_record_bytes(bytes, kifu_convert::RecordEncodings::Utf8OrShiftJis);
//   if (!text) report("ファイルの文字コードを認識できませんでした");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kifu_convert {

// JKF files are JSON, which is UTF-8 only; the text formats also come in Shift_JIS.
enum class RecordEncodings : std::uint8_t { Utf8OrShiftJis, Utf8Only };

// The decoded text, or nothing when no allowed encoding reads the whole input (a byte-order mark
// whose content does not decode is not tried otherwise).
std::optional<std::string> decode_record_bytes(std::string_view bytes, RecordEncodings encodings);

}  // namespace kifu_convert
