/*
 * Runs record decoding over a table of byte strings, each paired with the encodings allowed and
 * the text or refusal expected. The rows share no state, and each row's name is put in the trace
 * so that a failure points to its input.
 */
#include "kifu_convert/record_bytes.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kifu_convert {
namespace {
namespace record_bytes_test {

using namespace std::string_view_literals;

// The order of the tries: a byte-order mark decides alone, then UTF-8, then Shift_JIS where allowed.
TEST(DecodeRecordBytes, TriesTheAllowedEncodingsInOrder) {
  constexpr auto both = RecordEncodings::Utf8OrShiftJis;
  constexpr auto utf8 = RecordEncodings::Utf8Only;
  struct Case {
    std::string_view name;
    std::string_view bytes;
    RecordEncodings encodings;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"plain UTF-8", "\xE3\x81\x82", both, "\xE3\x81\x82"},
      {"UTF-8 with its mark, the mark dropped", "\xEF\xBB\xBF\xE3\x81\x82", utf8, "\xE3\x81\x82"},
      {"Shift_JIS", "\x82\xA0", both, "\xE3\x81\x82"},
      {"Shift_JIS where only UTF-8 is allowed", "\x82\xA0", utf8, std::nullopt},
      {"a UTF-8 mark before Shift_JIS bytes is not retried", "\xEF\xBB\xBF\x82\xA0", both, std::nullopt},
      {"UTF-16LE by its mark", "\xFF\xFE\x42\x30"sv, both, "\xE3\x81\x82"},
      {"UTF-16BE by its mark", "\xFE\xFF\x30\x42"sv, utf8, "\xE3\x81\x82"},
      {"neither encoding", "\xFD", both, std::nullopt},
      {"no bytes", "", both, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This compares two optionals, so a refusal equals only `std::nullopt`. The row without bytes
    // therefore demands a present but empty string: empty input is valid UTF-8 and is not refused.
    EXPECT_EQ(decode_record_bytes(c.bytes, c.encodings), c.text);
  }
}

}  // namespace record_bytes_test
}  // namespace
}  // namespace kifu_convert
