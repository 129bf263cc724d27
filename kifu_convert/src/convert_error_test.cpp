/*
 * Checks the exact debug text of ConvertError, one table row per case, and how debug_quote escapes
 * quotes, backslashes and control characters.
 */
#include "kifu_convert/convert_error.hpp"

#include <gtest/gtest.h>

namespace kifu_convert {
namespace {
namespace convert_error_test {

TEST(ConvertErrorTest, DebugTextNamesTheVariantAndQuotesText) {
  using E = ConvertError;
  const struct {
    ConvertError error;
    const char* debug;
  } cases[] = {
      {E(E::Csa{{.line = 4}}), "Csa(ParseError)"},
      {E(E::Kif{"bad line"}), "Kif(\"bad line\")"},
      {E(E::Ki2{"say \"hi\"\\\n"}), "Ki2(\"say \\\"hi\\\"\\\\\\n\")"},
      {E(E::Normalize{"No previous move"}), "Normalize(\"No previous move\")"},
      {E(E::CsaConvert{"未知の駒"}), "CsaConvert(\"未知の駒\")"},
      {E(E::Decode{}), "Decode"},
      {E(E::FileExtension{}), "FileExtension"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.error.debug(), c.debug);
  // The explicit length 4 keeps the NUL and the byte after it in the string, which a plain literal
  // would cut short.
  EXPECT_EQ(debug_quote(std::string("\t\r\0\x01", 4)), "\"\\t\\r\\0\\u{1}\"");
}

}  // namespace convert_error_test
}  // namespace
}  // namespace kifu_convert
