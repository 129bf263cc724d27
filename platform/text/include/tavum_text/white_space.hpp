// White space as people and programs write it: every character with the Unicode White_Space
// property (tab, line feed, carriage return, blank, the no-break space, the ideographic space U+3000
// and the rest), not only what `isspace` knows. Engine lines are cut into words with these rules,
// record files and typed text are trimmed with them (full-width blanks indent record lines).
//
//   text::split_words("info\u3000depth  10");   // {"info", "depth", "10"}
//   text::trim_white_space("\u3000 ▲７六歩\r");   // "▲７六歩"
//
// The text is read as UTF-8; bytes that do not form a white-space character belong to a word, so
// text that is not valid UTF-8 is cut only at the white space it does contain.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavum::text {

// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// The words of the text: the runs between white space, none of them empty.
std::vector<std::string_view> split_words(std::string_view text);

// The text without the white space at either end, at its start, or at its end.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

// The byte length of the white-space character that starts at `offset`, or 0 when none starts there.
std::size_t white_space_length_at(std::string_view text, std::size_t offset);

}  // namespace tavum::text
