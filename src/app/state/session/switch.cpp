// Turning one kind of session into another: the interruption of the active session, which hands
// back its workspace, and the start of the new one from it, the game start with its choice of record.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "src/app/state/session/sessions/game/record_header.hpp"
#include "src/app/state/session/state.hpp"
#include "tavum_log/fatal.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session {

namespace {

constexpr std::string_view kSwitchLogTarget = "tavum_lib::app::state::session";

using sessions::SessionType;
using sessions::game::GameConfig;
using sessions::game::PlayerType;
using sessions::game::StartingPosition;
using tavum::shogi::BoardSfen;
using tavum::shogi::kifu::Kifu;
using workspace::LegalWorkspace;
using workspace::free::FreeWorkspace;

// Looks at the action that led to the current node. A missing node or a node without an action,
// such as the root, counts as no game end.
bool is_at_game_end(const LegalWorkspace& workspace) {
  const auto* node = workspace.kifu().node(workspace.current_node_id());
  return node != nullptr && node->last_action &&
         std::holds_alternative<tavum::shogi::kifu::GameEnd>(*node->last_action);
}

// "先手", "後手" or "先手と後手" for the sides without a king on the board; empty when both have one.
std::string missing_kings(const LegalWorkspace& workspace) {
  bool black = false;
  bool white = false;
  // Goes over all 81 squares and notes the colour of each king found. With only a Black king on
  // the board the result is "後手".
  for (std::uint8_t index = 0; index < 81; ++index) {
    const auto& cell = workspace.board().cell(workspace::Square{index});
    if (!cell || cell->piece.piece_type != workspace::PieceType::King) continue;
    (cell->piece.color == workspace::Color::Black ? black : white) = true;
  }
  std::vector<std::string_view> missing;
  if (!black) missing.push_back("先手");
  if (!white) missing.push_back("後手");
  std::string text;
  for (const auto side : missing) {
    if (!text.empty()) text += "と";
    text += side;
  }
  return text;
}

// The record a game is played on, or the reason it cannot start; `workspace` is the interrupted one,
// stepped back from a game end when the game starts from the current position.
std::expected<Kifu, std::string> game_record(const GameConfig& config, LegalWorkspace& workspace) {
  // The even game and a handicap build a fresh record and leave the workspace untouched. Only the
  // last case, the current position, reads it and may step it back.
  const auto& start = config.starting_position.variant();
  if (std::holds_alternative<StartingPosition::Hirate>(start)) return Kifu(BoardSfen());
  if (const auto* handicap = std::get_if<StartingPosition::Handicap>(&start)) {
    const auto text = tavum::shogi::start_sfen(handicap->handicap);
    // `Other` names no position: there is nothing to lay out.
    if (!text) {
      return std::unexpected(
          fmt::format("手合割 {} には開始局面がありません", tavum::shogi::kifu::handicap_name(handicap->handicap)));
    }
    auto sfen = BoardSfen::create(*text);
    // The text comes from the program's own table of handicaps and not from the user, so a failure
    // here is a programming error and not a reason to refuse the game.
    if (!sfen) log::fatal(kSwitchLogTarget, "a handicap's start SFEN should be valid");
    Kifu kifu(*sfen);
    // The position alone does not say which handicap it is, so the name goes into the game info,
    // which start_session later passes on to game_record_info.
    auto info = kifu.game_info();
    info.handicap = handicap->handicap;
    kifu.set_game_info(std::move(info));
    return kifu;
  }
  // A game end is an action without a board move, so play resumes from the node before it. If
  // stepping back fails, this is only logged and the board as it stands is used.
  if (is_at_game_end(workspace)) {
    if (auto back = workspace.undo(); !back) {
      log::error(kSwitchLogTarget, "Failed to navigate back from game end: {}", back.error().debug());
    }
  }
  // Needed only here, as the even and handicap starts have both kings. A board with just a Black
  // king is refused with "後手の玉がありません".
  if (auto missing = missing_kings(workspace); !missing.empty()) {
    return std::unexpected(missing + "の玉がありません");
  }
  // Takes only the board, the hands and the side to move: earlier moves, variations and comments
  // stay behind. The king display is then copied over separately.
  Kifu kifu(workspace.position().to_board_sfen());
  kifu.set_king_display(workspace.kifu().king_display());
  return kifu;
}

}  // namespace

// Runs in two halves: the active session is interrupted down to a legal workspace, then the target
// kind is built from it. When a session was active, every path ends with one active again,
// including the two that return an error. Services are taken by value so that they live in the
// coroutine across the awaits, but the runtime they refer to must outlive it.
async::Task<std::expected<void, SessionError>> SessionState::start_session(SessionType target,
                                                                            SessionStartServices services) {
  if (active_) {
    log::info(kSwitchLogTarget, "start_session: from={}, to={}", sessions::session_type_name(session_type()),
              sessions::session_type_name(target));
  }
  std::optional<SessionNotifier> interruption_notifier(notifier_);
  // Moving out of an optional leaves it holding a moved-from session, hence the explicit reset.
  // Until activate is called the state has no session, and anything that reads it during the
  // awaits below must cope with that.
  std::optional<ActiveSession> old = std::move(active_);
  active_.reset();
  if (!old) co_return std::unexpected(SessionError(SessionError::InterruptionFailed{"アクティブセッションがありません"}));

  std::optional<LegalWorkspace> interrupted;
  // A session over the same record keeps its identity; a new or committed record gets a new one.
  std::uint64_t identity = identity_;
  if (auto* kifu_edit = std::get_if<KifuEditSession>(&*old)) {
    log::info(kSwitchLogTarget, "interrupt_session: interrupting KifuEdit session");
    interrupted.emplace(co_await KifuEditSession::into_workspace_async(std::move(*kifu_edit)));
  } else if (auto* analysis = std::get_if<AnalysisSession>(&*old)) {
    log::info(kSwitchLogTarget, "interrupt_session: interrupting Analysis session");
    interrupted.emplace(co_await AnalysisSession::into_workspace_async(std::move(*analysis), *interruption_notifier));
  } else if (auto* game = std::get_if<GameSession>(&*old)) {
    log::info(kSwitchLogTarget, "interrupt_session: interrupting Game session");
    interrupted.emplace(co_await GameSession::into_workspace_async(std::move(*game)));
  } else {
    auto& editing = std::get<StartPositionEditSession>(*old);
    // Commit fails on an illegal board and returns the workspace inside the error. It is activated
    // again under the old identity, so the user keeps the board and can correct it.
    auto committed = std::move(editing).into_workspace().commit();
    if (!committed) {
      log::error(kSwitchLogTarget, "interrupt_session: cannot interrupt StartPositionEdit (illegal position)");
      activate(StartPositionEditSession(std::move(committed.error().workspace)), identity_);
      co_return std::unexpected(
          SessionError(SessionError::InterruptionFailed{"セッションを中断できませんでした（非合法局面）"}));
    }
    interrupted.emplace(std::move(*committed));
    // The committed start position is a new record, so a revision read before the edit must not
    // match it.
    identity = new_identity();
  }
  old.reset();
  interruption_notifier.reset();
  interrupted->clear_animation_cache();

  switch (target) {
    case SessionType::KifuEdit:
      activate(KifuEditSession(std::move(*interrupted)), identity);
      break;
    case SessionType::StartPositionEdit:
      activate(StartPositionEditSession(FreeWorkspace::create(std::move(*interrupted))), identity);
      break;
    case SessionType::Analysis: {
      AnalysisSession analysis(std::move(*interrupted), settings_.analysis);
      // The task starts before the session is moved into its final place, so it must not rely on
      // the address of this local object.
      analysis.spawn_task(services.runtime, notifier_, std::move(services.analysis_engine));
      activate(std::move(analysis), identity);
      break;
    }
    case SessionType::Game: {
      const GameConfig config = settings_.game;
      auto record = game_record(config, *interrupted);
      if (!record) {
        // A refused game still ends the old session: the user lands in record editing over the
        // same record, possibly one step before its game end. An analysis that was running is not
        // resumed.
        activate(KifuEditSession(std::move(*interrupted)), identity);
        co_return std::unexpected(SessionError(SessionError::StartFailed{std::move(record.error())}));
      }
      interrupted.reset();
      // Comes after game_record so that a handicap already noted in the info is kept as input, and
      // before the workspace takes the record over.
      record->set_game_info(
          sessions::game::game_record_info(config, record->game_info(), std::chrono::system_clock::now()));
      auto game = GameSession::create(LegalWorkspace::create(std::move(*record), /*is_flipped=*/false), config,
                                      notifier_, services.runtime.clock(), std::move(services.game_launcher));
      game.begin();
      const bool from_current =
          std::holds_alternative<StartingPosition::Current>(config.starting_position.variant());
      // Turns the board only for engine as Black against human as White, which puts the human's
      // side at the bottom. A game from the current position stays unflipped whoever plays.
      if (config.players.black == PlayerType::Engine && config.players.white == PlayerType::Human &&
          !from_current) {
        game.set_flipped(true);
      }
      // Revision counts of two records can coincide, so the new identity is what keeps a late save
      // of the old record from clearing the game's mark.
      activate(std::move(game), new_identity());
      break;
    }
  }
  log::info(kSwitchLogTarget, "start_session completed: current={}", sessions::session_type_name(target));
  co_return std::expected<void, SessionError>{};
}

}  // namespace tavum::app::state::session
