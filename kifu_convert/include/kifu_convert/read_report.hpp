// What a record reader left out of the text it read: the point where its move section stopped while
// move lines still stood after it, and the variation blocks it read but could not hang anywhere.
// The record returned is everything before those points; the report lets a caller say so, and keep
// a file read only in part from being overwritten with less than it holds.
//
//   kifu_convert::ReadReport report;
//   auto record = kifu_convert::read_kif_text(text, &report);
//   if (report.stopped) show(report.stopped->move, report.stopped->line);  // 6, 14
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kifu_convert {

// One place in the text: its line (1-based) and the number of the move written there, when the
// notation numbers its moves (KIF) or the count says it (the next main-line move of KI2).
struct UnreadPart {
  std::size_t line = 0;
  std::optional<std::uint64_t> move{};
  friend bool operator==(const UnreadPart&, const UnreadPart&) = default;
};

struct ReadReport {
  // The first move line after the point where reading ended; nothing after it was read.
  std::optional<UnreadPart> stopped{};
  // The variation blocks no line reaches, in text order, each by its first move line.
  std::vector<UnreadPart> unplaced_variations{};

  bool complete() const { return !stopped && unplaced_variations.empty(); }
  friend bool operator==(const ReadReport&, const ReadReport&) = default;
};

}  // namespace kifu_convert
