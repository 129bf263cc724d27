/*
 * Turns moves and game ends into KI2 text by joining UTF-8 fragments. For a normal move the piece
 * name, the words that set it apart from rivals and the promotion suffix are built first, because
 * their length affects how the destination is written. The search for rivals needs the position as
 * it stood before the move, while the record describes the piece after it. Drops take a shorter
 * path, and game ends depend on the reason and the winner alone.
 */
#include "src/record/notation/ki2.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "src/record/core/rules.hpp"
#include "tavum_log/fatal.hpp"

namespace tavum::shogi::notation::ki2 {
namespace {

using rules::Color;
using rules::PieceType;
using rules::Square;

// Indexed by zero-based file, so index 6 gives "７"; `kRanks` is indexed by rank in the same way.
constexpr std::string_view kFiles[9] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};
constexpr std::string_view kRanks[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr std::string_view kSpace = "　";

int file_of(Square square) {
  return square.file();
}
int rank_of(Square square) {
  return square.rank();
}

std::string_view piece_name(PieceType kind) {
  switch (kind) {
    case PieceType::King:
      return "玉";
    case PieceType::Rook:
      return "飛";
    case PieceType::Bishop:
      return "角";
    case PieceType::Gold:
      return "金";
    case PieceType::Silver:
      return "銀";
    case PieceType::Knight:
      return "桂";
    case PieceType::Lance:
      return "香";
    case PieceType::Pawn:
      return "歩";
    case PieceType::ProRook:
      return "龍";
    case PieceType::ProBishop:
      return "馬";
    case PieceType::ProSilver:
      return "成銀";
    case PieceType::ProKnight:
      return "成桂";
    case PieceType::ProLance:
      return "成香";
    case PieceType::ProPawn:
      return "と";
  }
  return {};
}

bool can_promote(PieceType kind) {
  switch (kind) {
    case PieceType::Rook:
    case PieceType::Bishop:
    case PieceType::Silver:
    case PieceType::Knight:
    case PieceType::Lance:
    case PieceType::Pawn:
      return true;
    default:
      return false;
  }
}

// Ranks are zero-based: 0 to 2 are the camp where Black promotes, 6 to 8 the one where White does.
bool in_opponent_camp(Square square, Color color) {
  const int rank = rank_of(square);
  return color == Color::Black ? rank <= 2 : rank >= 6;
}

std::string_view mark(Color color) {
  return color == Color::Black ? "☗" : "☖";
}

// 上 (forward), 寄 (sideways) or 引 (backward), from the mover's point of view, for a piece on `from`.
std::string_view motion_word(Square from, Square to, Color color) {
  // The subtraction is reversed for White, so a positive value means forward for either side:
  // Black's 4i to 5h gives 8 - 7 = 1, hence 上.
  const int d = color == Color::Black ? rank_of(from) - rank_of(to) : rank_of(to) - rank_of(from);
  if (d >= 1) return "上";
  if (d == 0) return "寄";
  return "引";
}

// Counts characters, not bytes: the notation's texts are UTF-8.
std::size_t character_count(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the three bytes of 金 count
  // as 1.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string square_text(Square square) {
  if (square.inner > 80) tavum::log::fatal("tavum_lib::shogi::notation::ki2", "ki2::square_text: square index above 80");
  std::string text(kFiles[file_of(square)]);
  text += kRanks[rank_of(square)];
  return text;
}

namespace {

// How many pieces of the kind and colour have a movement that reaches `to`, legal or not: an upper
// bound of the candidate sources that makes no trial move.
std::size_t reaching_count(const Position& position, PieceType kind, Color color, Square to) {
  const rules::Position& rules = position.rules_position();
  std::size_t count = 0;
  for (Square from : rules.pieces(color, kind)) {
    if (rules.attacks(from, color, kind).contains(to)) ++count;
  }
  return count;
}

}  // namespace

// Tries the shortest wording first: the motion, then 直 or the side, then side plus motion. With
// Black golds on 4i, 4h and 6i going to 5h, 4h is the sole 寄 and 6i the sole 左, but 4i shares 上
// with 6i and 右 with 4h, so it becomes 右上.
std::string relative_words(Square from, Square to, PieceType kind, Color color, Position& position) {
  // Most moves have no rival whose movement reaches the square; their trial moves are not worth making.
  if (reaching_count(position, kind, color, to) < 2) return {};
  const std::vector<Square> sources = position.candidate_sources(kind, color, to);
  if (sources.size() <= 1) return {};

  const std::string_view own_motion = motion_word(from, to, color);
  // The moving piece is itself among the sources, so a count of 1 means that no rival shares its
  // word.
  const auto same_motion = std::count_if(sources.begin(), sources.end(),
                                         [&](Square s) { return motion_word(s, to, color) == own_motion; });
  if (same_motion == 1) return std::string(own_motion);

  // The right-most candidate, seen from the mover, has the smallest value here.
  auto side_value = [color](Square s) { return color == Color::Black ? file_of(s) : 8 - file_of(s); };
  // For Black pieces on 4i and 6i the values are 3 and 5. For White pieces on 6a and 4a they are 8
  // - 5 = 3 and 8 - 3 = 5, which makes 6a the right one.
  int rightmost = side_value(sources.front());
  for (Square s : sources)
    rightmost = std::min(rightmost, side_value(s));
  auto side_word = [&](Square s) -> std::string_view { return side_value(s) == rightmost ? "右" : "左"; };
  const std::string_view own_side = side_word(from);

  if (kind == PieceType::Rook || kind == PieceType::Bishop || kind == PieceType::ProRook ||
      kind == PieceType::ProBishop) {
    // A shogi set has two rooks and two bishops, so the side settles it without a count. Returning
    // before the 直 test matters: a dragon on 5i with another on 4i is written 左 when it goes to
    // 5h.
    return std::string(own_side);
  }
  if (file_of(from) == file_of(to)) return "直";
  const auto same_side = std::count_if(sources.begin(), sources.end(), [&](Square s) {
    // Pieces on the destination's file are written 直 and do not compete for a side word. With
    // golds on 4i, 5i and 6i, the one on 5i would otherwise count as 左 too and turn 6i's 左 into
    // 左上.
    return file_of(s) != file_of(to) && side_word(s) == own_side;
  });
  if (same_side == 1) return std::string(own_side);
  std::string words(own_side);
  words += own_motion;
  return words;
}

std::string move_text(const rules::MoveRecord& record, Position& before, bool allow_same,
                      std::optional<Square> previous_to) {
  if (const auto* drop = record.as_drop()) {
    const Color color = drop->piece.color;
    std::string text(mark(color));
    text += square_text(drop->to);
    text += piece_name(drop->piece.piece_type);
    // `before` does not yet hold the dropped piece, so a source found here is a piece on the board
    // that could have moved to the square instead.
    if (!before.candidate_sources(drop->piece.piece_type, color, drop->to).empty()) text += "打";
    return text;
  }

  const auto& normal = *record.as_normal();
  const Color color = normal.placed.color;
  // `placed` is the piece after the move, so a promotion is undone to get the kind that moved:
  // 4d4c+ places と but is written 歩成. The rival search looks in `before` and needs that same kind.
  const PieceType kind = normal.promoted
                             ? rules::unpromote(normal.placed.piece_type).value_or(normal.placed.piece_type)
                             : normal.placed.piece_type;

  std::string_view suffix;
  if (normal.promoted) {
    // Either end of the move in the camp offers the choice, so a rook going from 5b to 5h without
    // promoting gets 不成 although it ends outside.
    suffix = "成";
  } else if (can_promote(kind) &&
             (in_opponent_camp(normal.from, color) || in_opponent_camp(normal.to, color))) {
    suffix = "不成";
  }

  std::string rest(piece_name(kind));
  rest += relative_words(normal.from, normal.to, kind, color, before);
  rest += suffix;

  std::string text(mark(color));
  if (allow_same && previous_to && *previous_to == normal.to) {
    text += "同";
    if (character_count(rest) == 1) text += kSpace;
  } else {
    text += square_text(normal.to);
  }
  text += rest;
  return text;
}

// Builds the result with the reason in brackets, then swaps in a set phrase for some reasons.
// Aborted and failed games return from the first switch, so their result is not shown.
std::string game_end_text(const kifu::GameEnd& game_end) {
  using kifu::GameEndReason;
  const auto winner = game_end.result.winner();
  const std::string_view winner_name = winner ? (*winner == Color::Black ? "先手" : "後手") : "";
  const std::string result_text = winner ? std::string(winner_name) + "勝ち" : std::string("引き分け");

  std::string_view reason_name;
  switch (game_end.reason) {
    case GameEndReason::Resign:
      reason_name = "投了";
      break;
    case GameEndReason::TimeUp:
      reason_name = "時間切れ";
      break;
    case GameEndReason::IllegalMove:
      reason_name = "反則負け";
      break;
    case GameEndReason::Checkmate:
      reason_name = "詰み";
      break;
    case GameEndReason::DeclarationWin:
      reason_name = "宣言勝ち";
      break;
    case GameEndReason::Sennichite:
      reason_name = "千日手";
      break;
    case GameEndReason::Jishogi:
      reason_name = "持将棋";
      break;
    case GameEndReason::DrawByAgreement:
      reason_name = "合意の引き分け";
      break;
    case GameEndReason::OuteSennichite:
      reason_name = "連続王手の千日手";
      break;
    case GameEndReason::ForfeitWin:
      reason_name = "不戦勝";
      break;
    case GameEndReason::Aborted:
      return "中断";
    case GameEndReason::EngineFailed:
      return "エンジンエラー";
  }
  const std::string with_reason = result_text + "（" + std::string(reason_name) + "）";

  switch (game_end.reason) {
    case GameEndReason::DeclarationWin:
      // The phrase needs a winner to name; without one the bracketed form stands, giving
      // 引き分け（宣言勝ち）.
      return winner ? std::string(winner_name) + "の入玉宣言勝ち" : with_reason;
    case GameEndReason::DrawByAgreement:
      // A draw drops the brackets, which would say 引き分け a second time.
      return winner ? with_reason : std::string("引き分け");
    case GameEndReason::ForfeitWin:
      return winner ? std::string(winner_name) + "の不戦勝" : with_reason;
    default:
      return with_reason;
  }
}

}  // namespace tavum::shogi::notation::ki2
