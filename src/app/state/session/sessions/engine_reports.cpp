/*
 * Answers small questions about a record, a search report and a one-shot signal. The record
 * queries turn a node the record lacks into an ordinary negative answer, nullopt or false, and the
 * terminal check builds on the game-end check and the position lookup. The signal check goes
 * through the async library's waiter protocol to ask once without suspending.
 */
#include "src/app/state/session/sessions/engine_reports.hpp"

#include <memory>
#include <utility>
#include <variant>

#include "src/record/core/usi_protocol.hpp"
#include "tavum_async/detail/wait.hpp"

namespace tavum::app::state::session::sessions {

namespace {

using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::NodeId;

// A waiter that only looks: a ready source hands over its event, an idle one keeps no registration.
class LookOnly final : public async::detail::Waiter {
 public:
  LookOnly() : Waiter(/*probe=*/true) {}

 protected:
  void finish() noexcept override {}
};

}  // namespace

std::optional<tavum::shogi::Position> position_of(const Kifu& kifu, const NodeId& node) {
  auto position = kifu.position_at(node);
  if (!position) return std::nullopt;
  return std::move(*position);
}

// The last action may be absent, or be a game end instead of a move; both give nullopt.
std::optional<::shogi::Square> arrival_square(const Kifu& kifu, const NodeId& node) {
  const auto* found = kifu.node(node);
  if (found == nullptr || !found->last_action) return std::nullopt;
  if (const auto* move = std::get_if<::shogi::Move>(&*found->last_action)) return move->to();
  return std::nullopt;
}

bool ends_in_game_end(const Kifu& kifu, const NodeId& node) {
  const auto* found = kifu.node(node);
  return found != nullptr && found->last_action && std::holds_alternative<GameEnd>(*found->last_action);
}

bool is_terminal_in(const Kifu& kifu, const NodeId& node) {
  if (kifu.node(node) == nullptr) return false;
  // A game end is settled from the node alone. Otherwise the position is built, and one that
  // cannot be built counts as not terminal.
  if (ends_in_game_end(kifu, node)) return true;
  auto position = position_of(kifu, node);
  return position && !position->has_legal_move();
}

usi_protocol::SearchInfo empty_report() {
  usi_protocol::SearchInfo report;
  report.timestamp = usi_protocol::UnixTime::now();
  return report;
}

bool is_empty_report(const usi_protocol::SearchInfo& report) {
  if (report.score || report.terminal) return false;
  // Blank variations do not count: a report holding three of them is still empty. The timestamp is
  // not consulted either.
  for (const usi_protocol::Pv& pv : report.pv) {
    if (!pv.moves.empty() || pv.score || pv.terminal) return false;
  }
  return true;
}

bool signal_arrived(async::SignalReceiver& signal) {
  async::OneShotBranch<std::monostate> branch(signal);
  const async::detail::WaiterPtr look = std::make_shared<LookOnly>();
  return branch.arm(look, 0);
}

}  // namespace tavum::app::state::session::sessions
