// Text that came from outside the program (a page's message, a request's path or header, an engine's
// line) made safe to put into a log line: it can neither begin a record of its own nor drive the
// terminal that shows the log.
//
//   outside_text("a\nb\x1b[2J")        // "a\\nb\\x1b[2J"
//   outside_text(path, 80)             // at most 80 bytes of text, then "…" when cut
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace tavum::log {

// Control characters (C0, DEL and C1) are written as escapes ("\n", "\r", "\t", "\x1b", "\u{9b}")
// and bytes that are not UTF-8 as U+FFFD. With a limit, at most `limit` bytes of
// the result are kept, never half a character or half an escape, and "…" marks the cut.
std::string outside_text(std::string_view text, std::size_t limit = std::numeric_limits<std::size_t>::max());

// Whether `outside_text` would change `text` (without a limit).
bool needs_escaping(std::string_view text);

}  // namespace tavum::log
