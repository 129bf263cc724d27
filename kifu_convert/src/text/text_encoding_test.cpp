/*
 * Checks how UTF-8, UTF-16 and Shift_JIS bytes become UTF-8 text, and how UTF-8 text becomes
 * Shift_JIS. Small tables of hand-written bytes cover the corner cases, while two tests walk the
 * whole index table. Two helpers build inputs and expected values with their own arithmetic
 * instead of calling the codec. The walks read the same table as the codec, so they check pointer
 * arithmetic and run handling; the hand-written pairs are what ties table entries to known
 * characters. Strict decoding is checked for the exact error offset, replacement decoding for the
 * exact text.
 */
#include "kifu_convert/text_encoding.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tavum_text/utf8.hpp"

namespace kifu_convert {
namespace {
namespace text_encoding_test {

#include "text/jis0208_table.inc"

// Builds the expected UTF-8 by hand, so that the tests do not lean on the library writer the
// decoder uses. U+3042 takes the three-byte branch: E0|3, 80|1, 80|2 gives E3 81 82. Nothing is
// validated, so a surrogate passed in would come out as ill-formed bytes.
std::string utf8(char32_t cp) {
  std::string out;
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
  return out;
}

// Inverts the decoder's pointer formula. Each lead byte covers 188 trail bytes; leads jump from 9F
// to E0, past the half-width katakana, and trails skip 7F. Pointer 283 is lead 1 and trail 95,
// which gives 82 A0. The pointer must lie within the index, since larger values would run past the
// valid lead bytes.
std::string pointer_bytes(std::size_t pointer) {
  const std::size_t lead = pointer / 188;
  const std::size_t trail = pointer % 188;
  std::string out;
  out += static_cast<char>(lead + (lead < 0x1F ? 0x81 : 0xC1));
  out += static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41));
  return out;
}

// The code points where Shift_JIS decoders and encoders commonly disagree, and what ours does.
struct ShiftJisCase {
  const char* what;
  char32_t code_point;
  std::string bytes;  // empty: the encoder refuses the code point
  bool decodes_back;  // the bytes decode to this code point
};

TEST(ShiftJisTest, CodePointsWhereEncodersDiffer) {
  const ShiftJisCase cases[] = {
      {"wave dash has no mapping", 0x301C, "", false},
      {"fullwidth tilde", 0xFF5E, "\x81\x60", true},
      {"minus sign as fullwidth hyphen-minus", 0x2212, "\x81\x7C", false},
      {"fullwidth hyphen-minus", 0xFF0D, "\x81\x7C", true},
      {"yen sign", 0x00A5, "\x5C", false},
      {"overline", 0x203E, "\x7E", false},
      {"backslash stays", 0x005C, "\x5C", true},
      {"tilde stays", 0x007E, "\x7E", true},
      {"U+0080 as a byte", 0x0080, "\x80", true},
      {"halfwidth katakana first", 0xFF61, "\xA1", true},
      {"halfwidth katakana last", 0xFF9F, "\xDF", true},
      {"NEC circled one: row 13", 0x2460, "\x87\x40", true},
      {"fullwidth not sign: the JIS pointer over NEC and IBM", 0xFFE2, "\x81\xCA", true},
      {"not sign has no mapping", 0x00AC, "", false},
      {"IBM extension kanji", 0x7E8A, "\xFA\x5C", true},
      {"small roman numeral i: IBM row", 0x2170, "\xFA\x40", true},
      {"roman numeral one: NEC row 13", 0x2160, "\x87\x54", true},
      {"because sign: JIS row 2", 0x2235, "\x81\xE6", true},
      {"private use area has no encoding", 0xE000, "", false},
      {"emoji", 0x1F600, "", false},
  };
  for (const ShiftJisCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto encoded = encode_shift_jis(utf8(c.code_point));
    // An empty `bytes` marks a refusal. The error names the code point that was passed in, at
    // offset 0 because the text holds just that one character.
    if (c.bytes.empty()) {
      ASSERT_FALSE(encoded.has_value());
      EXPECT_EQ(encoded.error(), (UnmappableCharacter{c.code_point, 0}));
      continue;
    }
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(*encoded, c.bytes);
    // Some mappings go one way only. U+2212 is written as 81 7C, but those bytes decode to U+FF0D;
    // likewise the yen sign becomes 5C, which reads back as a backslash.
    if (c.decodes_back) {
      EXPECT_EQ(decode(c.bytes, Encoding::ShiftJis), utf8(c.code_point));
    }
  }
}

// These byte pairs are checked mainly in the decoding direction, because the encoder picks another
// pair for a duplicate and refuses the user-defined area. F9 FC is the last pair of that area: 56
// * 188 + 187 is pointer 10715, and 10715 - 8836 is 0x757, hence U+E757.
TEST(ShiftJisTest, DecodesDuplicatesAndUserArea) {
  const struct {
    std::string bytes;
    char32_t code_point;
  } cases[] = {
      {"\x87\x90", 0x2252},  // NEC row 13 duplicate of 81 E0
      {"\xEE\xF9", 0xFFE2},  // NEC-selected IBM duplicate of 81 CA
      {"\xFA\x54", 0xFFE2},  // IBM duplicate of 81 CA
      {"\xED\x40", 0x7E8A},  // NEC-selected IBM extension, same character as FA 5C
      {"\xEE\xEF", 0x2170},  // NEC-selected small roman numeral, same as FA 40
      {"\xF0\x40", 0xE000},  // user-defined area
      {"\xF9\xFC", 0xE757}, {"\x5C", 0x5C}, {"\x7E", 0x7E}, {"\xA1", 0xFF61},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.bytes, Encoding::ShiftJis), utf8(c.code_point))
        << std::hex << static_cast<std::uint32_t>(c.code_point);
  }
  // Both 81 E0 (pointer 159) and 87 90 (pointer 1207) decode to U+2252. The encoder table keeps
  // the first pointer it meets, so the lower one is written.
  EXPECT_EQ(encode_shift_jis(utf8(0x2252)), "\x81\xE0");
}

TEST(ShiftJisTest, RoundTripsEveryIndexEntry) {
  for (std::size_t pointer = 0; pointer < kJis0208Size; ++pointer) {
    const char32_t cp = kJis0208[pointer];
    // A zero entry means the index has no character at this pointer, so there is nothing to
    // round-trip.
    if (cp == 0) continue;
    const auto decoded = decode(pointer_bytes(pointer), Encoding::ShiftJis);
    // This has to be an ASSERT: it ends the test on a mismatch, so the dereferences of `decoded`
    // below never touch an error result.
    ASSERT_EQ(decoded, utf8(cp)) << "pointer " << pointer;
    const auto encoded = encode_shift_jis(*decoded);
    ASSERT_TRUE(encoded.has_value()) << "pointer " << pointer;
    // A duplicate encodes to the first pointer of its code point; that one decodes back the same.
    ASSERT_EQ(decode(*encoded, Encoding::ShiftJis), *decoded) << "pointer " << pointer;
  }
}

// Characters decode the same inside runs as alone: every index entry in one text, between ASCII runs
// of every length from none to seventeen bytes, so runs start and stop at every place in a word of
// eight bytes; then a fault after such runs is reported at its own offset.
TEST(ShiftJisTest, DecodesRunsOfCharactersBetweenAsciiRuns) {
  // `bytes` and `expected` must grow in step: whatever is appended to one in Shift_JIS is appended
  // to the other in UTF-8.
  std::string bytes;
  std::string expected;
  std::size_t ascii_length = 0;
  std::size_t boundary = 0;  // a character boundary past the first thousand bytes
  for (std::size_t pointer = 0; pointer < kJis0208Size; ++pointer) {
    const char32_t cp = kJis0208[pointer];
    if (cp == 0) continue;
    // Taken before the next pair is appended, so the cut falls between characters and never
    // between a lead and its trail. It is set once, at the first boundary at or past 1000 bytes.
    if (boundary == 0 && bytes.size() >= 1000) boundary = bytes.size();
    bytes += pointer_bytes(pointer);
    expected += utf8(cp);
    // Characters at the other pointers follow each other directly, which gives the two-byte runs
    // more than one character to work through.
    if (pointer % 3 == 0) {
      // Each length has its own letter, from none of 'a' up to seventeen of 'r', so text copied
      // from a neighbouring run would show up as the wrong letter.
      const std::string ascii(ascii_length, static_cast<char>('a' + ascii_length));
      bytes += ascii;
      expected += ascii;
      ascii_length = (ascii_length + 1) % 18;
    }
  }
  EXPECT_EQ(decode(bytes, Encoding::ShiftJis), expected);
  // 85 40 has valid lead and trail bytes but its pointer, 752, has no character. The literal is
  // split because a hex escape takes every hex digit that follows, and "abc" would be read as part
  // of it.
  const std::string faulty = bytes.substr(0, boundary) + "\x85\x40" + "abc";
  EXPECT_EQ(decode(faulty, Encoding::ShiftJis), std::unexpected(DecodeError{Encoding::ShiftJis, boundary}));
  // Only the lead byte is replaced: the trail 40 is ASCII, so it is read again and appears as '@'
  // before "abc".
  EXPECT_EQ(decode_replacing(faulty, Encoding::ShiftJis),
            *decode(bytes.substr(0, boundary), Encoding::ShiftJis) + "\uFFFD@abc");
}

TEST(ShiftJisTest, RefusesMalformedInput) {
  const struct {
    const char* what;
    std::string bytes;
    // The offset is that of the lead byte, even where the trail is what makes the pair invalid. In
    // "ab\x82" the lead at 2 has no trail left to read.
    std::size_t offset;
  } cases[] = {
      {"lone lead byte at the end", "ab\x82", 2},
      {"bad trail byte", "\x82\x20", 0},
      {"trail byte 7F", "\x82\x7F", 0},
      {"trail byte FD", "\x82\xFD", 0},
      {"byte A0", "x\xA0", 1},
      {"byte FD", "\xFD", 0},
      {"pointer without a code point", "\x85\x40", 0},
      {"ASCII after a lead is not swallowed",
       "\x82"
       "A",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.bytes, Encoding::ShiftJis),
              std::unexpected(DecodeError{Encoding::ShiftJis, c.offset}));
  }
}

TEST(ShiftJisTest, EncodesJapaneseRecordText) {
  const std::string text = "手合割：平手\n▲７六歩　△３四歩\n";
  const auto encoded = encode_shift_jis(text);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(decode(*encoded, Encoding::ShiftJis), text);
  // Input that is not valid UTF-8 shares the error type of unmappable characters and is reported
  // as U+FFFD. The offset counts UTF-8 bytes and points to the start of the cut sequence, here
  // after the three letters.
  EXPECT_EQ(encode_shift_jis("abc\xE3\x81"), std::unexpected(UnmappableCharacter{0xFFFD, 3}));
  // U+1F600 lies above the basic plane, which is all the encoder table covers, so it must be
  // refused without a table lookup.
  EXPECT_EQ(encode_shift_jis("ok " + utf8(0x1F600)), std::unexpected(UnmappableCharacter{0x1F600, 3}));
}

TEST(Utf8Test, AcceptsOnlyStrictUtf8) {
  const struct {
    const char* what;
    std::string bytes;
    // Empty for valid input; otherwise the start of the sequence that fails, not the byte that
    // breaks it. E3 41 82 goes wrong at its second byte but reports 0.
    std::optional<std::size_t> error_offset;
  } cases[] = {
      {"ascii", "abc", std::nullopt},
      {"two three and four bytes", "\xC2\x80\xE3\x81\x82\xF0\x9F\x98\x80", std::nullopt},
      {"highest code point", "\xF4\x8F\xBF\xBF", std::nullopt},
      {"overlong slash", "a\xC0\xAF", 1},
      {"overlong three bytes", "\xE0\x80\xAF", 0},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
      {"surrogate D800", "\xED\xA0\x80", 0},
      {"surrogate DFFF", "\xED\xBF\xBF", 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"F5 lead", "\xF5\x80\x80\x80", 0},
      {"lone continuation", "ab\x80", 2},
      {"truncated at the end", "\xE3\x81", 0},
      {"bad continuation", "\xE3\x41\x82", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = decode(c.bytes, Encoding::Utf8);
    // The library's validity check and the decoder must agree on every row, so a change to one
    // that the other does not follow fails here.
    EXPECT_EQ(::tavum::text::is_valid_utf8(c.bytes), !c.error_offset.has_value());
    if (c.error_offset) {
      EXPECT_EQ(decoded, std::unexpected(DecodeError{Encoding::Utf8, *c.error_offset}));
    } else {
      EXPECT_EQ(decoded, c.bytes);
    }
  }
}

TEST(Utf16Test, DecodesBothByteOrdersWithSurrogatePairs) {
  // The explicit lengths are needed because these inputs contain zero bytes, at which a plain
  // literal would end.
  EXPECT_EQ(decode(std::string("A\0\x42\x30", 4), Encoding::Utf16Le), "A\xE3\x81\x82");
  EXPECT_EQ(decode(std::string("\0A\x30\x42", 4), Encoding::Utf16Be), "A\xE3\x81\x82");
  // The units are D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 is 0x1F600. The next line gives
  // the same pair in the other byte order.
  EXPECT_EQ(decode(std::string("\x3D\xD8\x00\xDE", 4), Encoding::Utf16Le), utf8(0x1F600));
  EXPECT_EQ(decode(std::string("\xD8\x3D\xDE\x00", 4), Encoding::Utf16Be), utf8(0x1F600));
  const struct {
    const char* what;
    std::string bytes;
    // Offsets count bytes, not units. In the cut pair the lead and the single byte after it form
    // one fault, reported at the lead, whereas an odd byte after a complete character is reported
    // at its own position.
    std::size_t offset;
  } refused[] = {
      {"odd length", std::string("A\0B", 3), 2},
      {"lone high surrogate at the end", std::string("A\0\x3D\xD8", 4), 2},
      {"high surrogate followed by a letter",
       std::string("\x3D\xD8"
                   "A\0",
                   4),
       0},
      {"lone low surrogate", std::string("A\0\x00\xDE", 4), 2},
      {"cut pair", std::string("\x3D\xD8\x00", 3), 0},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.bytes, Encoding::Utf16Le), std::unexpected(DecodeError{Encoding::Utf16Le, c.offset}));
  }
}

TEST(ByteOrderMarkTest, MarkDecidesTheEncodingAndIsDropped) {
  // The mark overrides the encoding asked for: Shift_JIS is requested here, yet the bytes are
  // decoded as UTF-8.
  EXPECT_EQ(decode_with_bom("\xEF\xBB\xBFkif", Encoding::ShiftJis), "kif");
  EXPECT_EQ(decode_with_bom(std::string("\xFF\xFEk\0", 4), Encoding::Utf8), "k");
  EXPECT_EQ(decode_with_bom(std::string("\xFE\xFF\0k", 4), Encoding::Utf8), "k");
  EXPECT_EQ(decode_with_bom("kif", Encoding::Utf8), "kif");
  // Without a mark the bytes get the requested encoding; with one, bad content is not retried.
  EXPECT_EQ(decode_with_bom("\x82\xA0", Encoding::ShiftJis), "\xE3\x81\x82");
  // The content fails at offset 0 once the mark is removed; the mark's three bytes are added back
  // so that the offset refers to the caller's input.
  EXPECT_EQ(decode_with_bom("\xEF\xBB\xBF\x82\xA0", Encoding::ShiftJis),
            std::unexpected(DecodeError{Encoding::Utf8, 3}));
  // Two bytes of the three-byte UTF-8 mark do not count as a mark.
  EXPECT_FALSE(sniff_byte_order_mark("\xEF\xBB").has_value());
}

TEST(ReplacementDecodingTest, EachMalformedSequenceBecomesOneReplacementCharacter) {
  struct Case {
    // Rows with a zero byte use the `s` suffix, which keeps the literal's full length; without it
    // the string would stop at the first zero.
    std::string bytes;
    Encoding encoding;
    std::string text;
  };
  using namespace std::string_literals;
  const std::string r = "\uFFFD";
  // The number of replacements matters as much as their place. E3 81 is a valid start cut short
  // and gives one, whereas ED A0 80 gives three, because A0 cannot follow ED and neither later
  // byte can start a sequence.
  const Case cases[] = {
      // UTF-8: the byte that breaks a sequence starts the next one.
      {"a\x80" "b", Encoding::Utf8, "a" + r + "b"},
      {"\xE3\x81\x82", Encoding::Utf8, "\u3042"},
      {"\xC3", Encoding::Utf8, r},
      {"\xE3\x81", Encoding::Utf8, r},
      {"\xE3\x81" "A", Encoding::Utf8, r + "A"},
      {"\xF0\x90\x80" "A", Encoding::Utf8, r + "A"},
      {"\xC0\xAF", Encoding::Utf8, r + r},
      {"\xED\xA0\x80", Encoding::Utf8, r + r + r},
      {"\xF4\x90\x80\x80", Encoding::Utf8, r + r + r + r},
      {"\xFF\xFE", Encoding::Utf8, r + r},
      {"\xE3\xE3\x81\x82", Encoding::Utf8, r + "\u3042"},
      // UTF-16: an odd last byte, lone surrogates; the unit after an unpaired lead stands alone.
      {"a\0"s, Encoding::Utf16Le, "a"},
      {"a\0b"s, Encoding::Utf16Le, "a" + r},
      {"\x00\xD8" "a\0"s, Encoding::Utf16Le, r + "a"},
      {"\x00\xDC"s, Encoding::Utf16Le, r},
      {"\x3D\xD8\x00\xDE"s, Encoding::Utf16Le, "\U0001F600"},
      {"\x00\xD8\x41"s, Encoding::Utf16Le, r},
      {"\xD8\x3D\xDE\x00"s, Encoding::Utf16Be, "\U0001F600"},
      {"\xD8\x00\x00" "a"s, Encoding::Utf16Be, r + "a"},
      {"\x30\x42\x00"s, Encoding::Utf16Be, "\u3042" + r},
      // Shift_JIS corner bytes.
      {"\x80", Encoding::ShiftJis, "\u0080"},
      {"\xA0", Encoding::ShiftJis, r},
      {"\xFD\xFE\xFF", Encoding::ShiftJis, r + r + r},
      {"\x5C\x7E", Encoding::ShiftJis, "\\~"},
      {"\xA1\xDF", Encoding::ShiftJis, "\uFF61\uFF9F"},
      {"\x81\x40", Encoding::ShiftJis, "\u3000"},
      {"\x87\x40", Encoding::ShiftJis, "\u2460"},
      {"\xED\x40", Encoding::ShiftJis, "\u7E8A"},
      {"\xFA\x40", Encoding::ShiftJis, "\u2170"},
      {"\xF0\x40", Encoding::ShiftJis, "\uE000"},
      {"\xF9\xFC", Encoding::ShiftJis, "\uE757"},
      // An unmapped pair or a bad trail: an ASCII trail is read again, any other goes with the lead.
      {"\x82" "A", Encoding::ShiftJis, r + "A"},
      {"\xEB\x40", Encoding::ShiftJis, r + "@"},
      {"\x81\x7F", Encoding::ShiftJis, r + "\x7F"},
      {"\x82\xFD" "a", Encoding::ShiftJis, r + "a"},
      {"\x82\xA0\x82", Encoding::ShiftJis, "\u3042" + r},
  };
  for (const Case& c : cases) {
    // The check after this one takes any U+FFFD in the expected text as proof of a fault, so no
    // row may hold a correctly encoded U+FFFD in its input.
    EXPECT_EQ(decode_replacing(c.bytes, c.encoding), c.text);
    // The fatal mode refuses exactly what the replacement mode had to replace.
    EXPECT_EQ(decode(c.bytes, c.encoding).has_value(), c.text.find(r) == std::string::npos);
  }
}

}  // namespace text_encoding_test
}  // namespace
}  // namespace kifu_convert
