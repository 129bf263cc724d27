// `GameClock`: the chess clock of a game. It measures each side's turn on the runtime's monotonic
// clock, charges it to the side's main time, grants the increment or the byoyomi of the time
// control, tells when a side has run out of time and gives the time part of an engine's "go".
//
//   GameClock clock(TimeControl{DurationMS(600'000), DurationMS(600'000), std::nullopt,
//                               DurationMS(30'000)}, runtime.clock());
//   clock.start_turn(Color::Black);
//   ...
//   clock.stop_turn(/*apply_increment=*/true);   // Black's thinking time, charged to Black
//   clock.search_clock(Color::White);              // Byoyomi {btime, wtime, 30 s}
//
// Byoyomi is not kept per side: a side whose main time is gone keeps a main time of zero and every
// turn starts with the full byoyomi. The clock has no timer of its own; whoever waits for a side
// asks `is_time_up`.
#pragma once

#include <array>
#include <optional>

#include "shogi/types.hpp"
#include "src/app/state/session/types/game.hpp"
#include "src/record/kifu/types.hpp"
#include "src/engine_client/search_types.hpp"
#include "tavum_async/clock.hpp"

namespace tavum::app::state::session::sessions::game {

using ClockDuration = async::Duration;

// Whole milliseconds, rounded down; a negative duration is zero.
DurationMS to_duration_ms(ClockDuration duration);
// Saturates rather than overflowing for absurd millisecond counts.
ClockDuration from_duration_ms(DurationMS duration);

// What a side has left: main time and the byoyomi of its current turn.
struct ClockReading {
  ClockDuration main{};
  ClockDuration byoyomi{};
  friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

class GameClock {
 public:
  // Each side starts with its main time plus the increment: its first move has the increment too.
  // Without a time control every reading is zero and nobody runs out of time.
  GameClock(std::optional<tavum::shogi::kifu::TimeControl> time_control, const async::Clock& clock);

  // The side's turn starts now; a frozen reading is dropped.
  void start_turn(Color side);
  // Charges the running turn to its side (an unlimited side is never charged and gets no
  // increment) and stops the clock; returns the turn's length.
  ClockDuration stop_turn(bool apply_increment);
  // Stops the clock without increment and keeps what the running side had left, so that a side that
  // lost on time shows zero and one in byoyomi shows what was left of it.
  ClockDuration freeze();

  ClockReading remaining(Color side) const;
  // Only the running side can run out of time, one second after its main time and byoyomi are gone.
  bool is_time_up(Color side) const;
  // The time part of a "go" for `side`; absent without a time control.
  std::optional<tavum::shogi::usi::SearchClock> search_clock(Color side) const;
  ClockSnapshot snapshot() const;

  // Main time plus the byoyomi still available, as a record node stores a side's remaining time.
  DurationMS total(Color side) const;
  // A side's main time as a game starts: main time plus increment; zero without a time control.
  ClockDuration starting_main(Color side) const;
  // Both sides back at their starting main times (the game's first node).
  void reset_main_times();
  // The main times a take-back returns to: a node's recorded totals less the byoyomi, or, when the
  // node holds no times, the starting values.
  void restore(const tavum::shogi::kifu::KifuTime& recorded);

  const std::optional<tavum::shogi::kifu::TimeControl>& time_control() const { return time_control_; }
  std::optional<Color> running() const { return running_; }

 private:
  struct FrozenReading {
    Color side = Color::Black;
    ClockReading reading;
  };

  ClockDuration elapsed() const;
  ClockDuration byoyomi() const;
  bool is_unlimited(Color side) const;
  ClockDuration& main_of(Color side) { return remaining_[shogi::rules::index(side)]; }
  ClockDuration main_of(Color side) const { return remaining_[shogi::rules::index(side)]; }

  const async::Clock* clock_;
  std::optional<tavum::shogi::kifu::TimeControl> time_control_;
  std::array<ClockDuration, 2> remaining_{};
  std::optional<async::TimePoint> turn_started_;
  std::optional<Color> running_;
  std::optional<FrozenReading> frozen_;
};

}  // namespace tavum::app::state::session::sessions::game
