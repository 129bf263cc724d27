// The failure of a KIF or KI2 grammar rule and the text it is reported with: one entry per rule on
// the failing path, innermost first, each shown with its line and a caret under the column.
//
//   std::vector<kifu_convert::kif::ErrorEntry> entries{{4, kifu_convert::kif::RuleKind::Literal}};
//   kifu_convert::kif::render_grammar_error("abc\nxyz", entries);
//   // "0: at line 2, in literal:\nxyz\n^\n\n"
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kifu_convert::kif {

enum class RuleKind : std::uint8_t {
  Literal,
  Alternatives,
  LineEnd,
  EndOfText,
  NoProgress,
  OneOrMore,
  Count,
  CharacterSet,
  ForbiddenCharacter,
  EmptyKey,
  Conversion,
  Digits,
};

// Where a rule failed: a byte offset into the whole input.
struct ErrorEntry {
  std::size_t offset = 0;
  RuleKind kind = RuleKind::Literal;
};

std::string_view rule_kind_name(RuleKind kind);

// Renders the entries, numbered from 0, against the whole input text.
std::string render_grammar_error(std::string_view input, std::span<const ErrorEntry> entries);

}  // namespace kifu_convert::kif
