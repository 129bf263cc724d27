#include "kifu_convert/convert_error.hpp"

#include <gtest/gtest.h>

namespace kifu_convert {
namespace {

TEST(ConvertErrorTest, DebugTextNamesTheVariantAndQuotesText) {
  using Kind = ConvertError::Kind;
  const struct {
    ConvertError error;
    const char* debug;
  } cases[] = {
      {{Kind::Csa, "ParseError"}, "Csa(ParseError)"},
      {{Kind::Kif, "bad line"}, "Kif(\"bad line\")"},
      {{Kind::Ki2, "say \"hi\"\\\n"}, "Ki2(\"say \\\"hi\\\"\\\\\\n\")"},
      {{Kind::Normalize, "No previous move"}, "Normalize(\"No previous move\")"},
      {{Kind::CsaConvert, "未知の駒"}, "CsaConvert(\"未知の駒\")"},
      {{Kind::Decode, ""}, "Decode"},
      {{Kind::FileExtension, ""}, "FileExtension"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.error.debug_text(), c.debug);
  EXPECT_EQ(debug_quote(std::string("\t\r\0\x01", 4)), "\"\\t\\r\\0\\u{1}\"");
}

}  // namespace
}  // namespace kifu_convert
