/*
 * Asks the catalogue for a reference to each type of a fixed list. Asking is what enters a type
 * together with the types its members mention, so the references themselves are dropped. The four
 * calls take board values, record types, engine types and time types in turn. A type already
 * entered through an earlier one is not added again, so repeating the function on the same
 * catalogue leaves it unchanged.
 */
#include "src/engine_client/catalogue/interface_types.hpp"

#include "shogi/json.hpp"
#include "src/record/converter/kifu_format.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/core/extended_square.hpp"
#include "src/record/core/piece_types.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/kifu_error.hpp"
#include "src/record/kifu/position.hpp"
#include "src/record/kifu/types.hpp"
#include "src/engine_client/options.hpp"
#include "src/util/time.hpp"
#include "tavum_json/json.hpp"
#include "usi/search_info.hpp"

namespace tavum::shogi {

namespace {

// The comma fold runs left to right, so types are entered in the order written at the call. An
// empty list is valid and does nothing.
template <class... Ts>
void register_all(tavum::json::TypeCatalogue& catalogue) {
  (catalogue.type_reference<Ts>(), ...);
}

}  // namespace

void register_shogi_interface_types(tavum::json::TypeCatalogue& catalogue) {
  register_all<HandPieceType, BasicPieceType, ExtendedSquare, BoardSfen, PositionValidationError,
               PositionError, ExtendedMoveRecord>(catalogue);
  using namespace tavum::shogi::kifu;  // NOLINT(google-build-using-namespace): the record's type list
  register_all<NodeId, StartPosition, KifuAction, GameEnd, GameResult, GameEndReason, KifuTime, GameInfo,
               Handicap, BoardPreset, KingDisplaySetting, GameRules, TimeControl, ImpasseRule,
               EngineProfileName, NodeAnalysis, ReviewAnalysis, GameSideAnalysis, KifuError,
               converter::KifuFormat>(catalogue);
  register_all<usi_protocol::SearchInfo, usi_protocol::Pv, usi_protocol::DisplayPv, usi_protocol::EvalScore,
               usi_protocol::PvTerminal, usi_protocol::TerminalKind, usi_protocol::TerminalResult,
               usi::OptionKey, usi::OptionValue, usi::OptionWarning, usi::Options>(catalogue);
  register_all<util::time::UnixTime, util::time::DurationMS>(catalogue);
}

}  // namespace tavum::shogi
