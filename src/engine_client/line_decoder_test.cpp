/*
 * Feeds hand-built byte streams to the line decoder and compares the lines that come out. The
 * table test repeats each stream in several chunk sizes, because the result must not depend on
 * where a read ends. A second test covers the length limit in UTF-8 and UTF-16, and the last calls
 * the single-line function directly, carrying one flag from call to call.
 */
#include "src/engine_client/line_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavum::shogi::usi {
namespace {
namespace line_decoder_test {

using namespace std::string_literals;

// One decoder takes all the chunks, so a mark, character or line split between two feeds has to
// survive in its state. The chunk size must not be zero, or pos would never advance.
std::vector<DecodedLine> decode_all(std::string_view stream, std::size_t chunk) {
  EngineLineDecoder decoder;
  std::vector<DecodedLine> lines;
  for (std::size_t pos = 0; pos < stream.size(); pos += chunk) decoder.feed(stream.substr(pos, chunk), lines);
  return lines;
}

std::vector<std::string> texts(const std::vector<DecodedLine>& lines) {
  std::vector<std::string> out;
  for (const DecodedLine& line : lines) out.push_back(line.text);
  return out;
}

// Low byte first and without a mark, which the caller puts in front: U+3042 gives 42 30.
std::string utf16le(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

std::string utf16be(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    out += static_cast<char>(unit >> 8);
    out += static_cast<char>(unit & 0xFF);
  }
  return out;
}

TEST(EngineLineDecoderTest, StreamsAndTheirLines) {
  struct Case {
    const char* what;
    std::string stream;
    std::vector<std::string> lines;
  };
  const std::string r = "\uFFFD";
  // After the switch even valid UTF-8 is read as Shift_JIS: in E3 81 82 the pair E3 81 gives
  // U+7E3A and the lone 82 gives U+FFFD. In the last row 82 cannot pair with "A", so it is
  // replaced and the "A" is kept.
  const Case cases[] = {
      {"line ends", "usiok\r\nabc\r\r\nx\ry\n\n", {"usiok", "abc", "x\ry", ""}},
      {"carriage return only at the end", "a\r \r\n", {"a\r "}},
      {"text after the last line feed is never delivered", "id name X\nusio", {"id name X"}},
      {"no line at all", "", {}},
      {"invalid UTF-8 switches to Shift_JIS for good", "ok\n\x82\xA0\n\xE3\x81\x82\n",
       {"ok", "\u3042", "\u7E3A" + r}},
      {"a UTF-8 mark at the stream's start is dropped", "\xEF\xBB\xBFid name X\nusiok\n", {"id name X", "usiok"}},
      {"a UTF-8 mark on a later valid line is kept", "a\n\xEF\xBB\xBF" "b\n", {"a", "\uFEFFb"}},
      {"in the fallback each line's mark decides", "\xFF\n\xEF\xBB\xBF\xE3\x81\x82\n\xFF\xFE" "a\0"s "\n"
                                                   "\x82\xA0\n",
       {r, "\u3042", "a", "\u3042"}},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", {}},
      {"a near-mark is content", "\xEF\xBB" "a\n", {r + "a"}},
      {"UTF-16LE stream split at the code unit 0x000A",
       "\xFF\xFE"s + utf16le(u"id name 将棋\r\nusiok\n\u0A0A\n"), {"id name 将棋", "usiok", "\u0A0A"}},
      {"UTF-16BE stream keeps its form", "\xFE\xFF"s + utf16be(u"id author 太郎\n\u0A00x\nusiok\n"),
       {"id author 太郎", "\u0A00x", "usiok"}},
      {"UTF-16 lone surrogate and odd byte", "\xFF\xFE"s + utf16le(u"a") + "\x00\xD8"s + utf16le(u"\n") + "b",
       {"a" + r}},
      {"Shift_JIS corner bytes", "\xFF\n\x80\xA0\xFD\x5C\x7E\xA1\x87\x40\xF0\x40\x82" "A\n",
       {r, "\u0080" + r + r + "\\~\uFF61\u2460\uE000" + r + "A"}},
  };
  for (const Case& c : cases) {
    // Size 1 splits every mark and code unit, size 3 puts boundaries inside UTF-16 units, and 8192
    // delivers each of these streams whole.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8192}}) {
      EXPECT_EQ(texts(decode_all(c.stream, chunk)), c.lines) << c.what << ", chunks of " << chunk;
    }
  }
}

TEST(EngineLineDecoderTest, LongLinesAreCutAndTheRestDiscarded) {
  constexpr std::size_t kMax = EngineLineDecoder::kMaxLineBytes;
  const std::string long_line(kMax + 5000, 'x');
  auto lines = decode_all(long_line + "\nusiok\n" + std::string(3 * kMax, 'y'), 8192);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (DecodedLine{std::string(kMax, 'x'), true}));
  EXPECT_EQ(lines[1], (DecodedLine{"usiok", false}));
  // Output that never ends its line gives one cut line; everything after it until a line feed goes.
  EXPECT_EQ(lines[2], (DecodedLine{std::string(kMax, 'y'), true}));

  // A line of exactly the limit plus its line end is cut there; its line feed ends it.
  lines = decode_all(std::string(kMax, 'z') + "\nreadyok\n", 8192);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].cut);
  EXPECT_EQ(lines[1], (DecodedLine{"readyok", false}));

  // A cut inside a multi-byte character does not make the line invalid UTF-8: the cut character goes.
  // One that ends exactly at the cut is whole and stays.
  const std::string kana = "\xE3\x81\x82";  // 3 bytes; the limit is one more than a multiple of 3
  // The kept sizes below rest on this remainder. With no ASCII byte in front, one byte of a kana
  // fits before the limit and is dropped; with "a" the last kana ends exactly at the limit; with
  // "ab" two bytes are dropped.
  static_assert(kMax % 3 == 1);
  struct KanaCut {
    std::string_view before;  // ASCII bytes before the kana
    std::size_t kept;
  };
  for (const KanaCut& row : {KanaCut{"", kMax - 1}, KanaCut{"a", kMax}, KanaCut{"ab", kMax - 2}}) {
    std::string japanese(row.before);
    while (japanese.size() < kMax + 10) japanese += kana;
    // The second line tells the two modes apart: in the fallback these three bytes would come out
    // as U+7E3A and U+FFFD.
    lines = decode_all(japanese + "\n" + kana + "\n", 8192);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text.size(), row.kept) << "after " << row.before.size() << " ASCII bytes";
    EXPECT_TRUE(lines[0].cut);
    EXPECT_EQ(lines[1].text, kana) << "the stream is still read as UTF-8";
  }

  // UTF-16 lines are cut by their bytes too.
  lines = decode_all("\xFF\xFE"s + utf16le(std::u16string(kMax, u'a')) + utf16le(u"\nok\n"), 8192);
  ASSERT_EQ(lines.size(), 2u);
  // Each "a" takes two bytes, so the limit holds half as many letters; the stream's mark does not
  // count towards it.
  EXPECT_EQ(lines[0], (DecodedLine{std::string(kMax / 2, 'a'), true}));
  EXPECT_EQ(lines[1], (DecodedLine{"ok", false}));
}

TEST(DecodeEngineLineTest, FallbackFlag) {
  bool fallback = false;
  EXPECT_EQ(decode_engine_line("usiok\r\r", fallback), "usiok");
  EXPECT_FALSE(fallback);
  // The mark stays because the flag is still off; dropping one at the start of a stream is the
  // decoder class's work, not this function's.
  EXPECT_EQ(decode_engine_line("\xEF\xBB\xBFok", fallback), "\uFEFFok");
  EXPECT_FALSE(fallback);
  EXPECT_EQ(decode_engine_line("\x93\xFA\x96\x7B", fallback), "日本");
  EXPECT_TRUE(fallback);
  EXPECT_EQ(decode_engine_line("abc", fallback), "abc");
  EXPECT_TRUE(fallback);
  // The mark selects big-endian, and the carriage return is removed as the unit 000D, not as a
  // single byte.
  EXPECT_EQ(decode_engine_line("\xFE\xFF\x30\x42\x00\x0D", fallback), "\u3042");
}

}  // namespace line_decoder_test
}  // namespace
}  // namespace tavum::shogi::usi
