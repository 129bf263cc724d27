/*
 * Turns away a square index above 80 with an error naming the value, and returns nothing for a
 * valid one.
 */
#include "shogi/json.hpp"

#include <fmt/format.h>

namespace shogi::json_detail {

std::optional<tavum::json::JsonError> refuse_off_board(const std::uint8_t& inner) {
  if (inner < Square::COUNT) return std::nullopt;
  return tavum::json::JsonError{fmt::format(
      "invalid value: integer `{}`, expected a square index from 0 to {}", inner, Square::COUNT - 1)};
}

}  // namespace shogi::json_detail
