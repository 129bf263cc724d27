#include "tavum_text/debug_quote.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavum::text {
namespace {
namespace debug_quote_test {

TEST(DebugQuote, EscapesWhatAReaderCannotSee) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\棋譜\\a.kif", R"("C:\\棋譜\\a.kif")"},
      {"一行目\n二行目\r\t", R"("一行目\n二行目\r\t")"},
      {std::string("a\0b", 3), R"("a\0b")"},
      {"\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},
      {"'", R"("'")"},
      // C1 controls and the soft hyphen.
      {"\u0085\u009f\u00ad", R"("\u{85}\u{9f}\u{ad}")"},
      // Combining marks would join the quote before them; precomposed Japanese stays.
      {"e\u0301か\u3099が", R"("e\u{301}か\u{3099}が")"},
      {"\ufe0f\U000e0100", R"("\u{fe0f}\u{e0100}")"},
      // Format characters: zero-width space, directional marks, the byte order mark, tags.
      {"\u200b\u202e\ufeff\U000e0041", R"("\u{200b}\u{202e}\u{feff}\u{e0041}")"},
      // Private use and noncharacters.
      {"\ue000\U000f0000\ufdd0\uffff", R"("\u{e000}\u{f0000}\u{fdd0}\u{ffff}")"},
      // Printable text outside the Basic Multilingual Plane stays.
      {"\U0001f600", "\"\U0001f600\""},
      // Each byte that starts no valid sequence becomes one U+FFFD.
      {"a\xff\xc3z", "\"a\uFFFD\uFFFDz\""},
  };
  for (const auto& c : cases) EXPECT_EQ(debug_quote(c.text), c.quoted) << c.quoted;
}

TEST(DebugQuote, AppendsAfterWhatIsThere) {
  std::string out = "Kif(";
  append_debug_quote(out, "bad line");
  EXPECT_EQ(out, R"(Kif("bad line")");
}

}  // namespace debug_quote_test
}  // namespace
}  // namespace tavum::text
