#include "src/engine_client/info_merge.hpp"

#include <string>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_log/log.hpp"
#include "tavum_json/json.hpp"

namespace tavum::shogi::usi {
namespace {

using usi_protocol::InfoItem;
using usi_protocol::ScoreKind;

UsiError parse_error(const std::string& text) { return UsiError(UsiError::ParseError{text}); }

bool is_bound(ScoreKind kind) {
  return kind == ScoreKind::CpLowerbound || kind == ScoreKind::CpUpperbound || kind == ScoreKind::MateLowerbound ||
         kind == ScoreKind::MateUpperbound;
}

// An engine count that went below zero says nothing; it is kept as absent rather than wrapped into a
// huge unsigned number that a viewer would show.
std::optional<std::uint32_t> count_of(std::string_view what, std::int32_t value) {
  if (value >= 0) return static_cast<std::uint32_t>(value);
  log::debug(kLogTarget, "handle_info: negative {} {} stored as absent", what, value);
  return std::nullopt;
}

// The variation's moves up to its end marker. A word that is neither cuts the variation there: the
// moves before it are still the engine's line, and the search goes on.
void read_pv(usi_protocol::Pv& slot, const std::vector<std::string>& words) {
  slot.moves.clear();
  slot.terminal.reset();
  for (const std::string& word : words) {
    if (word == "win") {
      slot.terminal = usi_protocol::PvTerminal::Win;
      return;
    }
    if (word == "resign") {
      slot.terminal = usi_protocol::PvTerminal::Resign;
      return;
    }
    auto move = rules::Move::from_usi(word);
    if (!move) {
      log::warn(kLogTarget, "handle_info: pv word is not a move, variation cut there: {}", word);
      return;
    }
    slot.moves.push_back(*move);
  }
}

// The slot just written holds the newest line of its first move. Another slot that starts with the
// same move is left from an earlier iteration (the engine's lines of a new depth arrive one by one,
// and a line that moved up leaves its old place behind): it goes, and the slots after it move up,
// so that the engine's next lines of this iteration fill them in order.
void drop_older_lines_of_same_move(std::vector<usi_protocol::Pv>& slots, std::size_t newest) {
  if (slots[newest].moves.empty()) return;
  const auto first_move = slots[newest].moves.front();
  for (std::size_t i = slots.size(); i-- > 0;) {
    if (i != newest && !slots[i].moves.empty() && slots[i].moves.front() == first_move) {
      slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

}  // namespace

std::expected<void, UsiError> handle_info(SearchInfo& report, const std::vector<InfoItem>& items) {
  std::size_t slot_index = 0;
  bool has_bound = false;
  for (const InfoItem& item : items) {
    if (const auto* score = std::get_if<InfoItem::Score>(&item.variant()); score && is_bound(score->kind)) {
      has_bound = true;
    }
  }
  for (const InfoItem& item : items) {
    if (const auto* multipv = std::get_if<InfoItem::MultiPv>(&item.variant())) {
      if (multipv->index < 1 || multipv->index > kMaxMultiPv) {
        log::warn(kLogTarget, "handle_info: multipv out of range: {}", multipv->index);
        return std::unexpected(UsiError(UsiError::UnexpectedCommand{}));
      }
      slot_index = static_cast<std::size_t>(multipv->index - 1);
      break;
    }
  }
  if (report.pv.size() < slot_index + 1) report.pv.resize(slot_index + 1);

  bool read_line = false;
  for (const InfoItem& item : items) {
    usi_protocol::Pv& slot = report.pv[slot_index];
    const auto& variant = item.variant();
    if (const auto* currmove = std::get_if<InfoItem::CurrMove>(&variant)) {
      auto move = rules::Move::from_usi(currmove->move);
      if (!move) return std::unexpected(parse_error(currmove->move));
      report.currmove = *move;
    } else if (const auto* depth = std::get_if<InfoItem::Depth>(&variant)) {
      report.depth = count_of("depth", depth->depth);
      if (depth->seldepth) report.seldepth = count_of("seldepth", *depth->seldepth);
    } else if (const auto* hashfull = std::get_if<InfoItem::HashFull>(&variant)) {
      report.hashfull = count_of("hashfull", hashfull->per_mille);
    } else if (const auto* multipv = std::get_if<InfoItem::MultiPv>(&variant)) {
      if (static_cast<std::size_t>(multipv->index) != slot_index + 1) {
        return std::unexpected(UsiError(UsiError::UnexpectedCommand{}));
      }
    } else if (const auto* nodes = std::get_if<InfoItem::Nodes>(&variant)) {
      report.nodes = nodes->count;
    } else if (const auto* nps = std::get_if<InfoItem::Nps>(&variant)) {
      report.nps = nps->count;
    } else if (const auto* pv = std::get_if<InfoItem::Pv>(&variant)) {
      // A bound is only a step towards the score; the variation that came with it is not the line.
      if (!has_bound) {
        read_pv(slot, pv->moves);
        read_line = true;
      }
    } else if (const auto* score = std::get_if<InfoItem::Score>(&variant)) {
      if (has_bound) continue;
      const usi_protocol::EvalScore value{score->value, score->kind};
      if (slot_index == 0) report.score = value;
      slot.score = value;
    } else if (const auto* text = std::get_if<InfoItem::Text>(&variant)) {
      slot.text = text->text;
    } else if (const auto* time = std::get_if<InfoItem::Time>(&variant)) {
      report.time = time->duration;
    }
  }
  if (read_line) drop_older_lines_of_same_move(report.pv, slot_index);
  return {};
}

std::expected<BestMoveKind, UsiError> bestmove_kind(const usi_protocol::BestMoveReply& reply) {
  if (std::holds_alternative<usi_protocol::BestMoveReply::Resign>(reply.variant())) {
    return BestMoveKind(BestMoveKind::Resign{});
  }
  if (std::holds_alternative<usi_protocol::BestMoveReply::Win>(reply.variant()))
    return BestMoveKind(BestMoveKind::Win{});
  const auto& made = std::get<usi_protocol::BestMoveReply::MakeMove>(reply.variant());
  auto best = rules::Move::from_usi(made.move);
  if (!best) return std::unexpected(parse_error(made.move));
  BestMove result{*best, std::nullopt};
  if (made.ponder) {
    auto ponder = rules::Move::from_usi(*made.ponder);
    if (!ponder) return std::unexpected(parse_error(*made.ponder));
    result.ponder = *ponder;
  }
  return BestMoveKind(result);
}

std::expected<CheckmateResult, UsiError> checkmate_result(const usi_protocol::CheckmateReply& reply) {
  using Reply = usi_protocol::CheckmateReply;
  const auto& variant = reply.variant();
  if (std::holds_alternative<Reply::NoMate>(variant)) return CheckmateResult(CheckmateResult::NoMate{});
  if (std::holds_alternative<Reply::NotImplemented>(variant)) {
    return CheckmateResult(CheckmateResult::NotImplemented{});
  }
  if (std::holds_alternative<Reply::Timeout>(variant)) return CheckmateResult(CheckmateResult::Timeout{});
  CheckmateResult::Mate mate;
  for (const std::string& text : std::get<Reply::Mate>(variant).moves) {
    auto move = rules::Move::from_usi(text);
    if (!move) return std::unexpected(parse_error(text));
    mate.moves.push_back(*move);
  }
  return CheckmateResult(std::move(mate));
}

}  // namespace tavum::shogi::usi

// The sealed converters of info_merge.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::shogi::usi::BestMove);
TAVUM_JSON_SEAL(tavum::shogi::usi::BestMoveKind);
TAVUM_JSON_SEAL(tavum::shogi::usi::CheckmateResult);
