#include "kif/line_rules.hpp"

#include <gtest/gtest.h>

namespace kifu_convert::kif {
namespace {
namespace line_rules_test {

// Runs a rule on `input` and reports whether it matched and what it left.
template <typename Rule>
std::pair<bool, std::string_view> run(Rule rule, std::string_view input) {
  std::string_view text = input;
  bool matched = rule(text);
  return {matched, text};
}

TEST(LineRules, LineEndsAndRestOfLine) {
  struct Case {
    std::string_view input;
    bool line_end;
    bool rest_of_line;
    std::string_view rest_after_rest_of_line;
  };
  const Case cases[] = {
      {"\nx", true, true, "\nx"},
      {"\r\nx", true, true, "\r\nx"},
      {"\rx", false, false, "\rx"},
      {"abc\r\n", false, true, "\r\n"},
      {"abc", false, true, ""},
      {"ab\rc\n", false, false, "ab\rc\n"},
      {"", false, true, ""},
      {"\r\r\nx", true, true, "\r\r\nx"},
      {"ab\r\rc", false, false, "ab\r\rc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(run([](std::string_view& t) { return line_end(t); }, c.input).first, c.line_end);
    std::string_view text = c.input;
    EXPECT_EQ(rest_of_line(text).has_value(), c.rest_of_line);
    EXPECT_EQ(text, c.rest_after_rest_of_line);
  }
}

TEST(LineRules, LineEndOrEofSucceedsOnlyAtALineEndOrTheEnd) {
  EXPECT_TRUE(run([](std::string_view& t) { return line_end_or_eof(t); }, "").first);
  EXPECT_EQ(run([](std::string_view& t) { return line_end_or_eof(t); }, "\r\nx").second, "x");
  EXPECT_FALSE(run([](std::string_view& t) { return line_end_or_eof(t); }, "x").first);
}

TEST(LineRules, BlankLinesAreTakenAloneWhateverTheirLineEnd) {
  struct Case {
    std::string_view input;
    bool matched;
    std::string_view rest;
  };
  const Case cases[] = {
      {"\n1 ７六歩(77)\n", true, "1 ７六歩(77)\n"},
      {"\r\n1 ７六歩(77)\r\n", true, "1 ７六歩(77)\r\n"},
      {" \t \n2", true, "2"},
      {"  x\n", false, "  x\n"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto [matched, rest] = run([](std::string_view& t) { return blank_line(t); }, c.input);
    EXPECT_EQ(matched, c.matched);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(LineRules, OtherLineRefusesWhatCanStartAMoveOrAComment) {
  struct Case {
    std::string_view input;
    bool matched;
    std::string_view rest;
  };
  const Case cases[] = {
      {"手数----指手---------消費時間--\n1", true, "1"},
      {"変化：3手\r\nx", true, "x"},
      {"&定跡\n", true, ""},
      {"まで2手で中断", false, "まで2手で中断"},  // no line end
      {"\n1 ７六歩(77)\n", false, "\n1 ７六歩(77)\n"},
      {"\r\n", false, "\r\n"},
      {" 1 ７六歩(77)\n", false, " 1 ７六歩(77)\n"},
      {"\t1 ７六歩(77)\n", false, "\t1 ７六歩(77)\n"},
      {"1 ７六歩(77)\n", false, "1 ７六歩(77)\n"},
      {"*comment\n", false, "*comment\n"},
      {"▲７六歩\n", false, "▲７六歩\n"},
      {"△３四歩\n", false, "△３四歩\n"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto [matched, rest] = run([](std::string_view& t) { return other_line(t); }, c.input);
    EXPECT_EQ(matched, c.matched);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(LineRules, NumbersFailWhenTheyDoNotFit) {
  std::string_view text = "255)";
  EXPECT_EQ(small_number(text), 255);
  EXPECT_EQ(text, ")");
  text = "256";
  EXPECT_EQ(small_number(text), std::nullopt);
  EXPECT_EQ(text, "256");
  text = "007";
  EXPECT_EQ(small_number(text), 7);
  text = "18446744073709551615 ";
  EXPECT_EQ(large_number(text), 18446744073709551615ULL);
  text = "18446744073709551616";
  EXPECT_EQ(large_number(text), std::nullopt);
  text = "x";
  EXPECT_EQ(large_number(text), std::nullopt);
}

TEST(LineRules, PieceGlyphsIncludeBothSpellings) {
  struct Case {
    std::string_view input;
    std::optional<Kind> kind;
    std::string_view rest;
  };
  const Case cases[] = {
      {"歩", Kind::Fu, ""},       {"香", Kind::Ky, ""},   {"桂", Kind::Ke, ""}, {"銀成", Kind::Gi, "成"},
      {"金", Kind::Ki, ""},       {"角", Kind::Ka, ""},   {"飛", Kind::Hi, ""}, {"玉", Kind::Ou, ""},
      {"王", Kind::Ou, ""},       {"と", Kind::To, ""},   {"杏", Kind::Ny, ""}, {"成香", Kind::Ny, ""},
      {"圭", Kind::Nk, ""},       {"成桂", Kind::Nk, ""}, {"全", Kind::Ng, ""}, {"成銀(", Kind::Ng, "("},
      {"馬", Kind::Um, ""},       {"龍", Kind::Ry, ""},   {"竜", Kind::Ry, ""}, {"成", std::nullopt, "成"},
      {"FU", std::nullopt, "FU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string_view text = c.input;
    EXPECT_EQ(piece_glyph(text), c.kind);
    EXPECT_EQ(text, c.rest);
  }
}

TEST(LineRules, KanjiCountsReadUpToEighteen) {
  struct Case {
    std::string_view input;
    std::optional<std::uint8_t> count;
    std::string_view rest;
  };
  const Case cases[] = {
      {"一", 1, ""},    {"九", 9, ""},      {"十", 10, ""},           {"十一", 11, ""},
      {"十八", 18, ""}, {"十九", 10, "九"}, {"1", std::nullopt, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string_view text = c.input;
    EXPECT_EQ(kanji_count(text), c.count);
    EXPECT_EQ(text, c.rest);
  }
}

TEST(LineRules, CharacterLengthNeverReachesPastTheText) {
  EXPECT_EQ(character_length(""), 0U);
  EXPECT_EQ(character_length("a"), 1U);
  EXPECT_EQ(character_length("歩"), 3U);
  EXPECT_EQ(character_length("\xE6\xAD"), 1U);
  EXPECT_EQ(character_length("\xF0\x9F\x98\x80"), 4U);
  EXPECT_EQ(character_length("\xFF\x80"), 1U);
}

}  // namespace line_rules_test
}  // namespace
}  // namespace kifu_convert::kif
