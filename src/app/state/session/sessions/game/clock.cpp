/*
 * Keeps a game's time by comparing the instant a turn started with the present. While a turn runs,
 * the stored main times stay untouched and readings subtract the elapsed time on the fly; stopping
 * or freezing is what charges the turn, so each start needs one of the two after it. Freezing also
 * stores a reading that replaces the computed one for that side until the next start. Totals,
 * snapshots and the engine's clock are built on these readings.
 */
#include "src/app/state/session/sessions/game/clock.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

namespace tavum::app::state::session::sessions::game {

namespace {

using tavum::shogi::kifu::TimeControl;
using tavum::shogi::usi::Byoyomi;
using tavum::shogi::usi::FischerClock;

// Durations never go below zero and never wrap.
ClockDuration minus(ClockDuration a, ClockDuration b) { return a > b ? a - b : ClockDuration::zero(); }
// Comparing with max() - b detects the overflow before it can happen. b must not be negative, or
// that subtraction would itself overflow.
ClockDuration plus(ClockDuration a, ClockDuration b) {
  if (a > ClockDuration::max() - b) return ClockDuration::max();
  return a + b;
}

ClockDuration optional_ms(const std::optional<DurationMS>& ms) {
  return ms ? from_duration_ms(*ms) : ClockDuration::zero();
}

}  // namespace

DurationMS to_duration_ms(ClockDuration duration) {
  if (duration <= ClockDuration::zero()) return DurationMS(0);
  return DurationMS(static_cast<std::uint64_t>(std::chrono::floor<std::chrono::milliseconds>(duration).count()));
}

ClockDuration from_duration_ms(DurationMS duration) {
  // A quarter of the range leaves room for the sums of main time, byoyomi and grace.
  constexpr auto kLimit = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(ClockDuration::max()).count() / 4);
  // The clamp comes first, so the cast to a signed count and the conversion to clock ticks both
  // stay in range.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(duration.millis, kLimit)));
}

// Only the address of the clock is kept, so the clock must outlive this object.
GameClock::GameClock(std::optional<TimeControl> time_control, const async::Clock& clock)
    : clock_(&clock), time_control_(std::move(time_control)) {
  for (Color side : shogi::rules::ALL_COLORS) main_of(side) = starting_main(side);
}

ClockDuration GameClock::starting_main(Color side) const {
  if (!time_control_) return ClockDuration::zero();
  const DurationMS main = side == Color::Black ? time_control_->black_time_ms : time_control_->white_time_ms;
  return plus(from_duration_ms(main), optional_ms(time_control_->increment_ms));
}

// A turn still running is not charged here: its start is overwritten, so stop_turn or freeze has
// to come first.
void GameClock::start_turn(Color side) {
  turn_started_ = clock_->now();
  running_ = side;
  frozen_.reset();
}

ClockDuration GameClock::elapsed() const {
  if (!turn_started_) return ClockDuration::zero();
  // Subtracting zero looks idle but clamps a negative difference to zero.
  return minus(clock_->now() - *turn_started_, ClockDuration::zero());
}

ClockDuration GameClock::byoyomi() const {
  return time_control_ ? optional_ms(time_control_->byoyomi_ms) : ClockDuration::zero();
}

bool GameClock::is_unlimited(Color side) const {
  return time_control_ && (side == Color::Black ? time_control_->black_unlimited : time_control_->white_unlimited);
}

ClockDuration GameClock::stop_turn(bool apply_increment) {
  // Measured before the resets below, after which elapsed() would give zero.
  const ClockDuration spent = elapsed();
  if (running_ && time_control_ && !is_unlimited(*running_)) {
    ClockDuration& main = main_of(*running_);
    main = minus(main, spent);
    if (apply_increment && time_control_->increment_ms) main = plus(main, optional_ms(time_control_->increment_ms));
  }
  turn_started_.reset();
  running_.reset();
  return spent;
}

ClockDuration GameClock::freeze() {
  // With nothing running this returns zero and leaves an earlier frozen reading in place.
  if (!running_) return stop_turn(false);
  const Color side = *running_;
  // Side and main time are copied first, because stop_turn clears running_ and charges the main
  // time.
  const ClockDuration main_before = main_of(side);
  const ClockDuration spent = stop_turn(false);
  const ClockDuration main_after = main_of(side);
  ClockDuration byoyomi_left = byoyomi();
  // spent less main_before is the part of the turn that ran into byoyomi: with 1 s of main time, a
  // 4 s turn uses 3 s of a 10 s byoyomi and leaves 7 s.
  if (main_after == ClockDuration::zero()) byoyomi_left = minus(byoyomi_left, minus(spent, main_before));
  frozen_ = FrozenReading{side, {main_after, byoyomi_left}};
  return spent;
}

ClockReading GameClock::remaining(Color side) const {
  if (!time_control_) return {};
  const ClockDuration full_byoyomi = byoyomi();
  if (frozen_ && frozen_->side == side) return frozen_->reading;
  // A side not on turn has its stored main time and an untouched byoyomi.
  if (running_ != side) return {main_of(side), full_byoyomi};
  const ClockDuration spent = elapsed();
  if (spent < main_of(side)) return {main_of(side) - spent, full_byoyomi};
  return {ClockDuration::zero(), minus(full_byoyomi, spent - main_of(side))};
}

bool GameClock::is_time_up(Color side) const {
  if (!time_control_ || is_unlimited(side) || running_ != side) return false;
  // main_of is not charged until the turn stops, so the full allowance is compared with the full
  // turn: 0 s + 30 s + 1 s is up at exactly 31 s.
  const ClockDuration limit = plus(plus(main_of(side), byoyomi()), std::chrono::seconds(1));
  return elapsed() >= limit;
}

std::optional<tavum::shogi::usi::SearchClock> GameClock::search_clock(Color side) const {
  if (!time_control_) return std::nullopt;
  const ClockDuration black = remaining(Color::Black).main;
  const ClockDuration white = remaining(Color::White).main;
  // Presence decides, not size: a byoyomi of zero still takes this form.
  if (time_control_->byoyomi_ms) return Byoyomi{black, white, remaining(side).byoyomi};
  if (time_control_->increment_ms) {
    // The clock's main times already hold the increment granted for the coming move; the engine
    // adds it itself.
    const ClockDuration increment = optional_ms(time_control_->increment_ms);
    // A stored 610 s with a 10 s increment is sent as 600 s; less than one increment left is sent
    // as zero.
    return FischerClock{minus(black, increment), minus(white, increment), increment, increment};
  }
  return Byoyomi{black, white, ClockDuration::zero()};
}

ClockSnapshot GameClock::snapshot() const {
  ClockSnapshot snapshot;
  const ClockReading black = remaining(Color::Black);
  const ClockReading white = remaining(Color::White);
  snapshot.black_main_remaining = to_duration_ms(black.main);
  snapshot.black_byoyomi_remaining = to_duration_ms(black.byoyomi);
  snapshot.white_main_remaining = to_duration_ms(white.main);
  snapshot.white_byoyomi_remaining = to_duration_ms(white.byoyomi);
  snapshot.running_for = running_;
  const auto in_byoyomi = [&](Color side) {
    if (!time_control_ || !time_control_->byoyomi_ms || is_unlimited(side)) return false;
    // The running side's stored main time is still uncharged, so the elapsed time shows whether it
    // is used up. Zero main time means byoyomi from the first instant.
    if (running_ == side) return elapsed() >= main_of(side);
    return main_of(side) == ClockDuration::zero();
  };
  snapshot.black_in_byoyomi = in_byoyomi(Color::Black);
  snapshot.white_in_byoyomi = in_byoyomi(Color::White);
  return snapshot;
}

DurationMS GameClock::total(Color side) const {
  const ClockReading reading = remaining(side);
  return to_duration_ms(plus(reading.main, reading.byoyomi));
}

void GameClock::reset_main_times() {
  for (Color side : shogi::rules::ALL_COLORS) main_of(side) = starting_main(side);
}

void GameClock::restore(const tavum::shogi::kifu::KifuTime& recorded) {
  // Both totals are needed; if one is missing, neither is used.
  if (!time_control_ || !recorded.black_remaining || !recorded.white_remaining) {
    reset_main_times();
    return;
  }
  // A recorded total is main time plus the full byoyomi.
  main_of(Color::Black) = minus(from_duration_ms(*recorded.black_remaining), byoyomi());
  // With a 30 s byoyomi, a recorded 95 s gives 65 s of main time, and 20 s gives zero.
  main_of(Color::White) = minus(from_duration_ms(*recorded.white_remaining), byoyomi());
}

}  // namespace tavum::app::state::session::sessions::game
