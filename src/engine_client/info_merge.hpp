// What the search task makes of an engine's lines: `handle_info` merges one info line into the running
// report by MultiPV slot, and the final bestmove or checkmate reply becomes a `BestMoveKind` or a
// `CheckmateResult`.
//
//   usi::SearchInfo report;
//   handle_info(report, items);          // info depth 10 multipv 2 score cp 35 pv 7g7f 3c3d
//   report.pv.size();                     // 2: slot 1 is still empty
//   auto kind = bestmove_kind(reply);     // BestMove { best: 7g7f, ponder: 3c3d }
//
// Engine numbers that cannot be what they claim (a negative depth, selective depth or hashfull) are
// stored as absent. A variation that holds a word that is neither a move nor an end marker keeps the
// moves before it: some engines write such words ("rep_draw"), and a search must not die of them.
#pragma once

#include <expected>
#include <optional>
#include <variant>
#include <vector>

#include "shogi/moves.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/usi_error.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"
#include "usi/engine_line.hpp"
#include "usi/search_info.hpp"

namespace tavum::shogi::usi {

using usi_protocol::SearchInfo;

inline constexpr std::int32_t kMaxMultiPv = 1024;

struct BestMove {
  rules::Move best;
  std::optional<rules::Move> ponder;  // the reply the engine expects
  friend bool operator==(const BestMove&, const BestMove&) = default;
};

struct BestMoveKindKinds {
  // The engine declares an entering-king win.
  struct Win {
    friend bool operator==(const Win&, const Win&) = default;
  };
  struct Resign {
    friend bool operator==(const Resign&, const Resign&) = default;
  };
  using Variant = std::variant<BestMove, Win, Resign>;
};

class BestMoveKind : public tavum::json::OneOf<BestMoveKind, BestMoveKindKinds> {
 public:
  using OneOf::OneOf;
};

struct CheckmateResultKinds {
  struct NotImplemented {
    friend bool operator==(const NotImplemented&, const NotImplemented&) = default;
  };
  struct Timeout {
    friend bool operator==(const Timeout&, const Timeout&) = default;
  };
  // The mating sequence.
  struct Mate {
    std::vector<rules::Move> moves;
    friend bool operator==(const Mate&, const Mate&) = default;
  };
  struct NoMate {
    friend bool operator==(const NoMate&, const NoMate&) = default;
  };
  using Variant = std::variant<NotImplemented, Timeout, Mate, NoMate>;
};

class CheckmateResult : public tavum::json::OneOf<CheckmateResult, CheckmateResultKinds> {
 public:
  using OneOf::OneOf;
};

// Merges one info line (its items in the order of the line) into `report`. Items applied before a
// failing one stay applied; the failure ends the search anyway.
std::expected<void, UsiError> handle_info(SearchInfo& report,
                                          const std::vector<usi_protocol::InfoItem>& items);

std::expected<BestMoveKind, UsiError> bestmove_kind(const usi_protocol::BestMoveReply& reply);
std::expected<CheckmateResult, UsiError> checkmate_result(const usi_protocol::CheckmateReply& reply);

// Debug forms: BestMove(BestMove { best: …, ponder: … }), Win, Resign; Mate([…]), NoMate, ….
inline auto describe(tavum::json::type_tag<BestMove>) {
  namespace json = tavum::json;
  return json::record<BestMove>({"BestMove", kUsiModule, ""}, json::field("best", &BestMove::best),
                                json::field("ponder", &BestMove::ponder));
}
inline auto describe(tavum::json::type_tag<BestMoveKind>) {
  namespace json = tavum::json;
  using Kind = BestMoveKind;
  return json::variants<Kind>({"BestMoveKind", kUsiModule, ""}, json::newtype_variant<BestMove>("BestMove"),
                              json::unit_variant<Kind::Win>("Win"),
                              json::unit_variant<Kind::Resign>("Resign"));
}
inline auto describe(tavum::json::type_tag<CheckmateResult>) {
  namespace json = tavum::json;
  using C = CheckmateResult;
  return json::variants<C>(
      {"CheckmateResult", kUsiModule, ""}, json::unit_variant<C::NotImplemented>("NotImplemented"),
      json::unit_variant<C::Timeout>("Timeout"), json::newtype_variant<C::Mate>("Mate", &C::Mate::moves),
      json::unit_variant<C::NoMate>("NoMate"));
}

}  // namespace tavum::shogi::usi

// Converters compiled once, in info_merge.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::shogi::usi::BestMove);
TAVUM_JSON_SEALED(tavum::shogi::usi::BestMoveKind);
TAVUM_JSON_SEALED(tavum::shogi::usi::CheckmateResult);
