// The conversations that bring an engine from a bare process to a ready `UsiEngine`, and the one
// operation by which every conversation reads the engine.
//
//   auto engine = co_await start(runtime, "/usr/games/gpsusi", position, {{OptionKey{"Thread"}, OptionValue::integer(2)}}, 30s);
//   if (!engine) log(engine.error().display_text());
//   auto profile = co_await get_profile(runtime, path, 5s);    // name, author, options; then "quit"
//   auto changed = co_await set_option(std::move(*engine), OptionKey{"MultiPV"}, OptionValue::integer(3));
//
// `timeout` bounds each single wait for an engine line. On top of it the whole handshake ("usi" to
// "usiok", and in `start` on to "readyok") must end within `kHandshakeBudget` time-outs, so an engine
// that keeps writing lines the handshake ignores cannot hold its caller for ever; it fails with
// Timeout and is killed.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/engine.hpp"
#include "src/engine_client/usi_error.hpp"
#include "src/engine_client/options.hpp"
#include "src/engine_client/process.hpp"
#include "tavum_async/clock.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/task.hpp"
#include "usi/engine_line.hpp"
#include "usi/time.hpp"

namespace tavum::shogi::usi {

inline constexpr int kHandshakeBudget = 4;

// The outcome of one recv_line.
class RecvOutcome {
 public:
  struct Response {
    usi_protocol::UsiResponse response;
    usi_protocol::UnixTime received;  // when the line was taken from the channel
    friend bool operator==(const Response&, const Response&) = default;
  };
  // The line was empty after trimming.
  struct Empty {
    friend bool operator==(const Empty&, const Empty&) = default;
  };
  // The stdout task has ended and every queued line has been taken.
  struct Closed {
    friend bool operator==(const Closed&, const Closed&) = default;
  };
  // The parser rejected the line; carries the trimmed line.
  struct Unparsable {
    std::string line;
    friend bool operator==(const Unparsable&, const Unparsable&) = default;
  };
  struct TimedOut {
    friend bool operator==(const TimedOut&, const TimedOut&) = default;
  };
  using Variant = std::variant<Response, Empty, Closed, Unparsable, TimedOut>;

  template <class Alternative>
    requires std::is_constructible_v<Variant, Alternative>
  explicit RecvOutcome(Alternative alternative) : value_(std::move(alternative)) {}
  const Variant& variant() const { return value_; }
  template <class Alternative>
  const Alternative* get_if() const {
    return std::get_if<Alternative>(&value_);
  }

 private:
  Variant value_;
};

// What get_profile learns from an engine.
struct EngineProfile {
  std::string name;
  std::optional<std::string> author;
  Options options;
  friend bool operator==(const EngineProfile&, const EngineProfile&) = default;
};

// Waits for the next line for at most the receiver's time-out, trims it and parses it.
async::Task<RecvOutcome> recv_line(UsiReceiver& receiver);
// As recv_line, giving up at `deadline` when that comes before the time-out.
async::Task<RecvOutcome> recv_line_until(UsiReceiver& receiver, async::Deadline deadline);
// What recv_line makes of a line taken from the channel (received now).
RecvOutcome outcome_of_line(std::string_view line);

// Launches the engine, runs "usi" … "usiok", sends the option values that fit (in byte order of their
// names), waits for "readyok" and tells the engine its position. Any failure on the way kills the
// process. A position text holding a control character is refused before anything is launched.
async::Task<std::expected<UsiEngine, UsiError>> start(async::Runtime& runtime, std::filesystem::path path,
                                                      EnginePosition position, OptionValues option_values,
                                                      Duration timeout);

// Runs only "usi" … "usiok", then ends the engine with "quit".
async::Task<std::expected<EngineProfile, UsiError>> get_profile(async::Runtime& runtime, std::filesystem::path path,
                                                                Duration timeout);

// Sends one option to an idle engine when it fits what the engine declared, and records it. A value
// that does not fit is logged and skipped (the engine comes back unchanged); a failed send releases
// the engine. Panics when the engine is searching.
async::Task<std::expected<UsiEngine, UsiError>> set_option(UsiEngine engine, OptionKey key, OptionValue value);

}  // namespace tavum::shogi::usi
