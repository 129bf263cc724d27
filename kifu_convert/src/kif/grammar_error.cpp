/*
 * Turns a list of rule failures into numbered text blocks, each quoting an input line with a caret
 * below it. All positions are byte offsets: the renderer clamps the offset, looks for the newline
 * on either side of it, then trims blanks from the quoted text only, so trimming never moves the
 * caret. The label in each block comes from the kind-to-name switch.
 */
#include "kif/grammar_error.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace kifu_convert::kif {
namespace {

// Caret lines longer than this are not padded; the column is written out instead.
constexpr std::size_t kMaxCaretPadding = 65535;

// ASCII blanks and the multi-byte U+3000 are tested in one loop, so a tail that mixes them is
// removed completely.
std::string_view trim_end(std::string_view line) {
  while (true) {
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' ||
                          line.back() == '\n' || line.back() == '\v' || line.back() == '\f')) {
      line.remove_suffix(1);
    } else if (line.ends_with("　")) {
      line.remove_suffix(std::string_view("　").size());
    } else {
      return line;
    }
  }
}

}  // namespace

std::string_view rule_kind_name(RuleKind kind) {
  switch (kind) {
    case RuleKind::Literal:
      return "literal";
    case RuleKind::Alternatives:
      return "alternatives";
    case RuleKind::LineEnd:
      return "line end";
    case RuleKind::EndOfText:
      return "end of text";
    case RuleKind::NoProgress:
      return "repetition without progress";
    case RuleKind::OneOrMore:
      return "one or more";
    case RuleKind::Count:
      return "exact count";
    case RuleKind::CharacterSet:
      return "character set";
    case RuleKind::ForbiddenCharacter:
      return "forbidden character";
    case RuleKind::EmptyKey:
      return "empty key";
    case RuleKind::Conversion:
      return "value conversion";
    case RuleKind::Digits:
      return "digits";
  }
  return "rule";
}

std::string render_grammar_error(std::string_view input, std::span<const ErrorEntry> entries) {
  std::string text;
  for (std::size_t number = 0; number < entries.size(); ++number) {
    const ErrorEntry& entry = entries[number];
    if (input.empty()) {
      text += fmt::format("{}: in {}, got empty input\n\n", number, rule_kind_name(entry.kind));
      continue;
    }
    // Without the clamp, an offset of 99 in a 3-byte text would push the caret far beyond the
    // line; here it becomes 3, just past the last byte.
    std::size_t offset = std::min(entry.offset, input.size());
    std::string_view before = input.substr(0, offset);
    std::size_t line_number = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    std::size_t line_start = before.rfind('\n');
    line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
    // The search starts at the offset itself, so a failure on a newline is shown with the line
    // that newline ends.
    std::size_t line_end = input.find('\n', offset);
    if (line_end == std::string_view::npos) line_end = input.size();
    std::string_view line = trim_end(input.substr(line_start, line_end - line_start));
    // Counted in bytes, not displayed columns: after one three-byte character the caret stands
    // three spaces in.
    std::size_t padding = offset - line_start;
    std::string caret = padding <= kMaxCaretPadding ? std::string(padding, ' ') + "^"
                                                    : fmt::format("^ (column {})", padding + 1);
    text += fmt::format("{}: at line {}, in {}:\n{}\n{}\n\n", number, line_number, rule_kind_name(entry.kind),
                        line, caret);
  }
  return text;
}

}  // namespace kifu_convert::kif
