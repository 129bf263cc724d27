// A text as debug forms and log lines show it: in double quotes, with backslash escapes, so that one
// line stays one line and what a reader cannot see is named.
//
//   text::debug_quote("say \"hi\"\n");   // "\"say \\\"hi\\\"\\n\""
//   text::debug_quote("か\u3099");        // "\"か\\u{3099}\""
//
// The rule, one code point at a time: `"` and `\` are escaped with a backslash; line feed, carriage
// return, tab and NUL as \n, \r, \t and \0; every other character a reader cannot see or that would
// join the quote before it as \u{hex} (lower-case digits, no leading zeros): the C0 and C1 controls
// and DEL, the soft hyphen, the common combining marks and variation selectors, the format
// characters, the private-use characters and the noncharacters. Everything else, Japanese included,
// stays as it is. A text that is not valid UTF-8 is first repaired, each byte that starts no valid
// sequence becoming U+FFFD, so the result is always valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tavum::text {

// Appends the quoted text to `out`.
void append_debug_quote(std::string& out, std::string_view text);

// The quoted text.
std::string debug_quote(std::string_view text);

}  // namespace tavum::text
