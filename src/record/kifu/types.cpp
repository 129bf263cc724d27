/*
 * Holds the out-of-line parts of the record's value types: fresh ids, the names of enum values,
 * the preset boards, and the one compiled copy of their JSON converters, each matching a
 * TAVUM_JSON_SEALED line in the header.
 */
#include "src/record/kifu/types.hpp"

#include "src/util/uuid.hpp"
#include "tavum_json/json.hpp"

namespace tavum::shogi::kifu {

NodeId NodeId::generate() { return NodeId(util::uuid_text(util::random_uuid())); }

std::string_view game_end_reason_name(GameEndReason reason) {
  // Indexed by the enum's value, so the order must follow GameEndReason: Sennichite is 5 and finds
  // the sixth name. A name left out at the end would read as empty text.
  static constexpr std::string_view kNames[kGameEndReasonCount] = {
      "Resign",  "TimeUp",          "IllegalMove",    "Checkmate",  "DeclarationWin", "Sennichite",
      "Jishogi", "DrawByAgreement", "OuteSennichite", "ForfeitWin", "Aborted",        "EngineFailed"};
  return kNames[static_cast<std::size_t>(reason)];
}

std::string_view handicap_name(Handicap handicap) {
  // Follows the order of Handicap in the same way, from Hirate at 0 to Other at 16.
  static constexpr std::string_view kNames[kHandicapCount] = {
      "Hirate",    "DroppedKY", "DroppedKYR", "DroppedKA", "DroppedHI", "DroppedHIKY",
      "Dropped2",  "Dropped3",  "Dropped4",   "Dropped5",  "Dropped5L", "Dropped6",
      "Dropped7L", "Dropped7R", "Dropped8",   "Dropped10", "Other"};
  return kNames[static_cast<std::size_t>(handicap)];
}

std::string_view board_preset_sfen(BoardPreset preset) {
  switch (preset) {
    case BoardPreset::Empty:
      return "9/9/9/9/9/9/9/9/9 b - 1";
    case BoardPreset::Tsume:
      // The lower-case hand is White's: 2+2+4+4+4+4+18 = 38 pieces, the full set of 40 less the
      // two kings.
      return "9/9/9/9/9/9/9/9/9 b 2r2b4g4s4n4l18p 1";
  }
  // Reached only by a value outside the enum's names, which gives empty text.
  return {};
}

}  // namespace tavum::shogi::kifu

// The sealed converters of types.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::shogi::kifu::KifuTime);
TAVUM_JSON_SEAL(tavum::shogi::kifu::GameResult);
TAVUM_JSON_SEAL(tavum::shogi::kifu::GameEnd);
TAVUM_JSON_SEAL(tavum::shogi::kifu::KifuAction);
TAVUM_JSON_SEAL(tavum::shogi::kifu::StartPosition);
TAVUM_JSON_SEAL(tavum::shogi::kifu::KingDisplaySetting);
TAVUM_JSON_SEAL(tavum::shogi::kifu::GameInfo);
TAVUM_JSON_SEAL(tavum::shogi::kifu::TimeControl);
TAVUM_JSON_SEAL(tavum::shogi::kifu::GameRules);
TAVUM_JSON_SEAL(tavum::shogi::kifu::ReviewAnalysis);
TAVUM_JSON_SEAL(tavum::shogi::kifu::GameSideAnalysis);
TAVUM_JSON_SEAL(tavum::shogi::kifu::NodeAnalysis);
TAVUM_JSON_SEAL(tavum::shogi::kifu::KifuNode);
TAVUM_JSON_SEAL(tavum::shogi::kifu::RawStartPosition);
TAVUM_JSON_SEAL(tavum::shogi::kifu::RawKifu);
