// Trimming by the Unicode White_Space property (the ideographic space U+3000 among them), for the
// text of record files, where full-width blanks indent lines.
//
//   trim_unicode_whitespace("\u3000 ▲７六歩\r");   // "▲７六歩"
#pragma once

#include <string_view>

namespace tavum::shogi {

std::string_view trim_unicode_whitespace_start(std::string_view text);
std::string_view trim_unicode_whitespace_end(std::string_view text);
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace tavum::shogi
