// Splitting and trimming of the texts users and engines write: whitespace is ASCII blank, tab, line
// feed, carriage return, vertical tab and form feed.
//
//   tavum::shogi::split_whitespace("  a b\tc ");  // {"a", "b", "c"}
//   tavum::shogi::trim_whitespace("  a b ");       // "a b"
#pragma once

#include <string_view>
#include <vector>

namespace tavum::shogi {

bool is_whitespace(char c);
// The runs of non-whitespace characters, in order; views into `text`.
std::vector<std::string_view> split_whitespace(std::string_view text);
std::string_view trim_whitespace(std::string_view text);

}  // namespace tavum::shogi
