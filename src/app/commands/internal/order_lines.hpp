// The lines a call is ordered on, which each command's table entry names beside it (call_order.hpp
// keeps the calls of a connection in order on them). A command that changes a part of the state is
// on that part's line, and on every other line whose state it changes or whose change it must see: a
// save is on the session line, so it writes the record as the edits before it left it and an edit
// after it waits until the file is in place and the changed mark settled. Reads are on no line: they
// run at once, beside everything, and see at least every change that was answered before they came.
// Copying the record or the position to the clipboard is read as the user sees it, after the edits
// sent before it, so those two are on the session line too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace tavum::app::commands {

// The queues a call can be ordered in, one per group of state that commands change together.
enum class OrderLine : std::uint8_t {
  Session,         // the record, the board, the session and its tasks
  File,            // the current file, the recent files, the file settings
  EngineProfiles,  // the engine profiles
  Explorer,        // the working folder and its tree
  Preferences,     // board design, display, layout and advanced settings
};
inline constexpr std::size_t kOrderLineCount = 5;

// A set of lines; empty for a call that only reads, which runs at once.
class OrderLines {
 public:
  constexpr OrderLines() = default;
  constexpr OrderLines(std::initializer_list<OrderLine> lines) {
    for (const OrderLine line : lines) bits_ |= bit(line);
  }
  static constexpr OrderLines all() {
    return {OrderLine::Session, OrderLine::File, OrderLine::EngineProfiles, OrderLine::Explorer,
            OrderLine::Preferences};
  }
  constexpr bool contains(OrderLine line) const { return (bits_ & bit(line)) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  friend constexpr bool operator==(OrderLines, OrderLines) = default;

 private:
  static constexpr std::uint8_t bit(OrderLine line) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(line)); }
  std::uint8_t bits_ = 0;
};

}  // namespace tavum::app::commands
