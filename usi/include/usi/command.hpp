// The commands the application sends to an engine, and their exact text. The rest of the engine
// client never writes protocol words itself: it builds a `UsiCommand` and takes its text, which the
// engine's input writer sends followed by one line feed.
//
//   usi::GoParams params;
//   params.btime = std::chrono::milliseconds(300'000);
//   params.byoyomi = std::chrono::seconds(10);
//   auto text = usi::command_text(usi::UsiCommand::go(params));   // "go btime 300000 byoyomi 10000"
//   auto bad = usi::command_text(usi::UsiCommand::position("startpos\nquit"));   // refused
//
// A command is one line on the wire, so a text that would hold a line feed or a carriage return is
// refused: no option value or position text can smuggle a second command to the engine.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "tavum_json/one_of.hpp"

namespace usi {

// Durations keep sub-millisecond precision and are written as whole milliseconds, the rest dropped.
using Duration = std::chrono::nanoseconds;

enum class GameOverResult : std::uint8_t { Win, Lose, Draw };

// "win", "lose" or "draw".
std::string_view game_over_result_text(GameOverResult result);

// How long a "go mate" search may run.
struct MateLimitKinds {
  struct Timeout {
    Duration duration{};
    friend bool operator==(const Timeout&, const Timeout&) = default;
  };
  struct Infinite {
    friend bool operator==(const Infinite&, const Infinite&) = default;
  };
  using Variant = std::variant<Timeout, Infinite>;
};

class MateLimit : public tavum::json::OneOf<MateLimit, MateLimitKinds> {
 public:
  using OneOf::OneOf;

  static MateLimit timeout(Duration duration) { return MateLimit(Timeout{duration}); }
  static MateLimit infinite() { return MateLimit(Infinite{}); }
};

// The parameters of "go". Absent values write nothing, not even their keyword; a negative duration
// (a clock that ran past zero) is written as 0.
struct GoParams {
  std::optional<Duration> btime;  // Black's remaining main time
  std::optional<Duration> wtime;  // White's remaining main time
  std::optional<Duration> byoyomi;
  std::optional<Duration> binc;  // Black's Fischer increment
  std::optional<Duration> winc;  // White's Fischer increment
  std::optional<MateLimit> mate;
  bool ponder = false;
  bool infinite = false;

  friend bool operator==(const GoParams&, const GoParams&) = default;
};

class UsiCommand {
 public:
  struct GameOver {
    GameOverResult result = GameOverResult::Draw;
    friend bool operator==(const GameOver&, const GameOver&) = default;
  };
  struct Go {
    GoParams params;
    friend bool operator==(const Go&, const Go&) = default;
  };
  struct IsReady {
    friend bool operator==(const IsReady&, const IsReady&) = default;
  };
  struct PonderHit {
    friend bool operator==(const PonderHit&, const PonderHit&) = default;
  };
  // "startpos" or an SFEN, either optionally followed by " moves " and USI moves.
  struct Position {
    std::string text;
    friend bool operator==(const Position&, const Position&) = default;
  };
  struct SetOption {
    std::string name;
    std::optional<std::string> value;
    friend bool operator==(const SetOption&, const SetOption&) = default;
  };
  struct Stop {
    friend bool operator==(const Stop&, const Stop&) = default;
  };
  struct Usi {
    friend bool operator==(const Usi&, const Usi&) = default;
  };
  struct UsiNewGame {
    friend bool operator==(const UsiNewGame&, const UsiNewGame&) = default;
  };
  struct Quit {
    friend bool operator==(const Quit&, const Quit&) = default;
  };
  using Variant =
      std::variant<GameOver, Go, IsReady, PonderHit, Position, SetOption, Stop, Usi, UsiNewGame, Quit>;

  template <class Alternative>
  requires std::is_constructible_v<Variant, Alternative>
  explicit UsiCommand(Alternative alternative) : value_(std::move(alternative)) {}

  static UsiCommand game_over(GameOverResult result) { return UsiCommand(GameOver{result}); }
  static UsiCommand go(GoParams params) { return UsiCommand(Go{params}); }
  static UsiCommand is_ready() { return UsiCommand(IsReady{}); }
  static UsiCommand ponder_hit() { return UsiCommand(PonderHit{}); }
  static UsiCommand position(std::string text) { return UsiCommand(Position{std::move(text)}); }
  static UsiCommand set_option(std::string name, std::optional<std::string> value) {
    return UsiCommand(SetOption{std::move(name), std::move(value)});
  }
  static UsiCommand stop() { return UsiCommand(Stop{}); }
  static UsiCommand usi() { return UsiCommand(Usi{}); }
  static UsiCommand usi_new_game() { return UsiCommand(UsiNewGame{}); }
  static UsiCommand quit() { return UsiCommand(Quit{}); }

  const Variant& variant() const { return value_; }
  friend bool operator==(const UsiCommand&, const UsiCommand&) = default;

 private:
  Variant value_;
};

// A command whose text would span more than one line; `text` is what would have been written.
struct CommandTextError {
  std::string text;
  friend bool operator==(const CommandTextError&, const CommandTextError&) = default;
};

// The command's text, without a line end and without blanks at either end (except the one an empty
// setoption value leaves), or the refusal of a text holding a line feed or carriage return.
std::expected<std::string, CommandTextError> command_text(const UsiCommand& command);

// Appends the parameter part of "go": every parameter written begins with one blank.
void append_go_params(std::string& out, const GoParams& params);

// Whole milliseconds of a duration (negative durations count as 0).
std::uint64_t whole_milliseconds(Duration duration);

}  // namespace usi
