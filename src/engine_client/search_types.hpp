// The values a search is made of: what to search (`SearchMode`), the owner's requests to the running
// search (`SearchCommand`), its outcome (`SearchResult`) and what the search task hands back when it
// ends. The operations are in search.hpp.
//
//   SearchMode::normal(TimeLimit<SearchClock>::finite(Byoyomi{5min, 5min, 10s}));
//   SearchMode::ponder(TimeLimit<SearchClock>::infinite());   // "go ponder"
//   SearchMode::mate(TimeLimit<usi_protocol::DurationMS>::finite(usi_protocol::DurationMS(5000)));   // "go
//   mate 5000"
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/usi_error.hpp"
#include "src/engine_client/info_merge.hpp"
#include "src/engine_client/process.hpp"
#include "usi/command.hpp"
#include "usi/time.hpp"

namespace tavum::shogi::usi {

// Without a limit (Infinite) or with one (Finite).
template <class T>
class TimeLimit {
 public:
  static TimeLimit infinite() { return TimeLimit(); }
  static TimeLimit finite(T limit) { return TimeLimit(std::move(limit)); }
  // The limit; absent when infinite.
  const std::optional<T>& limit() const { return limit_; }
  friend bool operator==(const TimeLimit&, const TimeLimit&) = default;

 private:
  TimeLimit() = default;
  explicit TimeLimit(T limit) : limit_(std::move(limit)) {}
  std::optional<T> limit_;
};

// The remaining main times of Black and White with the byoyomi, or with each side's increment.
struct Byoyomi {
  usi_protocol::Duration black_time{};
  usi_protocol::Duration white_time{};
  usi_protocol::Duration byoyomi{};
  friend bool operator==(const Byoyomi&, const Byoyomi&) = default;
};
struct FischerClock {
  usi_protocol::Duration black_time{};
  usi_protocol::Duration white_time{};
  usi_protocol::Duration black_inc{};
  usi_protocol::Duration white_inc{};
  friend bool operator==(const FischerClock&, const FischerClock&) = default;
};
using SearchClock = std::variant<Byoyomi, FischerClock>;

class SearchMode {
 public:
  struct Normal {
    TimeLimit<SearchClock> limit;
    friend bool operator==(const Normal&, const Normal&) = default;
  };
  // A search on the opponent's expected move, until "ponderhit" makes it a normal one.
  struct Ponder {
    TimeLimit<SearchClock> limit;
    friend bool operator==(const Ponder&, const Ponder&) = default;
  };
  struct Mate {
    TimeLimit<usi_protocol::DurationMS> limit;
    friend bool operator==(const Mate&, const Mate&) = default;
  };
  using Variant = std::variant<Normal, Ponder, Mate>;

  static SearchMode normal(TimeLimit<SearchClock> limit) { return SearchMode(Normal{std::move(limit)}); }
  static SearchMode ponder(TimeLimit<SearchClock> limit) { return SearchMode(Ponder{std::move(limit)}); }
  static SearchMode mate(TimeLimit<usi_protocol::DurationMS> limit) {
    return SearchMode(Mate{std::move(limit)});
  }

  const Variant& variant() const { return value_; }
  friend bool operator==(const SearchMode&, const SearchMode&) = default;

 private:
  explicit SearchMode(Variant value) : value_(std::move(value)) {}
  Variant value_;
};

// The parameters of the "go" that starts a search in `mode`.
usi_protocol::GoParams go_params(const SearchMode& mode);
// Debug form for log lines: Normal(Infinite), Ponder(Finite(Byoyomi { black_time: 1s, … })),
// Mate(Finite(DurationMS(5000))).
std::string debug_text(const SearchMode& mode);

enum class SearchCommand : std::uint8_t { Stop, PonderHit };
inline constexpr std::size_t kSearchCommandCapacity = 4;

// The outcome of a search that ended at a bestmove or checkmate line; exactly one of the two is
// present.
struct SearchResult {
  SearchInfo info;  // as it stood when the final line came, later lines merged in
  std::optional<BestMoveKind> bestmove;
  std::optional<CheckmateResult> checkmate;
  std::uint64_t received_at = 0;  // milliseconds since the Unix epoch
  friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

// What a search task hands back: the engine's receiver and sender it had borrowed, with the result.
// On a failure they have been released and only the error is left.
struct FinishedSearch {
  UsiReceiver receiver;
  CommandSender sender;
  SearchResult result;
};
using SearchOutput = std::expected<FinishedSearch, UsiError>;

}  // namespace tavum::shogi::usi
