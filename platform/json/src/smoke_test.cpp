/*
 * Checks the basics of the JSON layer on two small local types: compact text, read error with its
 * position, debug text and enum name.
 */
#include <gtest/gtest.h>

#include "tavum_json/json.hpp"

namespace smoke {
namespace json = tavum::json;
enum class Color : std::uint8_t { Black, White };
inline auto describe(json::type_tag<Color>) {
  return json::unit_enum<Color>({"Color", "shogi::color", " doc"}, "Black", "White");
}
struct Square {
  std::uint8_t inner = 0;
};
inline auto describe(json::type_tag<Square>) {
  return json::record<Square>({"Square", "shogi::square", ""}, json::field("inner", &Square::inner));
}
TEST(Smoke, Basic) {
  EXPECT_EQ(*json::serialize(Square{40}), R"({"inner":40})");
  // Records also read from arrays, so the empty one fails on length; column 2 is its closing
  // bracket.
  EXPECT_EQ(json::deserialize<Square>("[]").error().text(),
            "invalid length 0, expected struct Square with 1 element at line 1 column 2");
  EXPECT_EQ(json::debug_text(Square{40}), "Square { inner: 40 }");
  EXPECT_EQ(*json::serialize(Color::White), R"("White")");
}
}  // namespace smoke
