/*
 * Turns a Kifu game tree into KIF text by way of the kifu_convert JSON record. export_kif calls
 * kifu_to_jkf, which fills in the starting position, the headers and the moves, then hands the
 * result to jkf_to_kif. The moves come from a walk that plays one Position forward and back, so
 * each action it applies must be undone before a sibling is visited. The whole Kifu is also
 * packed, compressed and base64 encoded, into one header value. Failures while packing or walking
 * come back as JkfExportError. encode_kif_for_file is a separate last step that picks the bytes to
 * store.
 */
#include "src/record/converter/kif.hpp"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

#include "kifu_convert/kif_writer.hpp"
#include "kifu_convert/text_encoding.hpp"
#include "src/record/converter/codec.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/kifu/position.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::converter {
namespace {

using kifu::GameEndReason;
using kifu::Handicap;
using kifu::Kifu;
using kifu::KifuNode;
using kifu::NodeId;
using rules::Color;
using rules::PieceType;
using rules::Square;

constexpr std::string_view kKifLogTarget = "tavum_lib::shogi::converter::kif";

// Indexed by the numeric value of Handicap, so the order here must follow the enum. A list shorter
// than kHandicapCount still compiles and leaves empty names at the end.
constexpr std::array<std::string_view, kifu::kHandicapCount> kHandicapNames = {
    "平手",       "香落ち",     "右香落ち", "角落ち",   "飛車落ち",   "飛香落ち",
    "二枚落ち",   "三枚落ち",   "四枚落ち", "五枚落ち", "左五枚落ち", "六枚落ち",
    "左七枚落ち", "右七枚落ち", "八枚落ち", "十枚落ち", "その他"};

kifu_convert::Kind kind_of(PieceType type) {
  using K = kifu_convert::Kind;
  switch (type) {
    case PieceType::King:
      return K::Ou;
    case PieceType::Rook:
      return K::Hi;
    case PieceType::Bishop:
      return K::Ka;
    case PieceType::Gold:
      return K::Ki;
    case PieceType::Silver:
      return K::Gi;
    case PieceType::Knight:
      return K::Ke;
    case PieceType::Lance:
      return K::Ky;
    case PieceType::Pawn:
      return K::Fu;
    case PieceType::ProRook:
      return K::Ry;
    case PieceType::ProBishop:
      return K::Um;
    case PieceType::ProSilver:
      return K::Ng;
    case PieceType::ProKnight:
      return K::Nk;
    case PieceType::ProLance:
      return K::Ny;
    case PieceType::ProPawn:
      return K::To;
  }
  // Reached only by a value outside the cases above. With no default label, compilers that check
  // switches can warn when PieceType gains a member.
  return K::Fu;
}

kifu_convert::JkfColor jkf_color(Color color) {
  return color == Color::Black ? kifu_convert::JkfColor::Black : kifu_convert::JkfColor::White;
}

// Splits the 0-based square index into two 1-based coordinates, nine squares to each first
// coordinate: index 60 gives 60 / 9 + 1 = 7 and 60 % 9 + 1 = 7.
kifu_convert::PlaceFormat place_of(Square square) {
  return {static_cast<std::uint8_t>(square.inner / 9 + 1), static_cast<std::uint8_t>(square.inner % 9 + 1)};
}

kifu_convert::Special special_of(const kifu::GameEnd& end) {
  using S = kifu_convert::Special;
  switch (end.reason) {
    case GameEndReason::Resign:
      return S::Toryo;
    case GameEndReason::TimeUp:
      return S::TimeUp;
    case GameEndReason::IllegalMove:
      return S::IllegalMove;
    case GameEndReason::Checkmate:
      return S::Tsumi;
    case GameEndReason::DeclarationWin:
      return S::Kachi;
    case GameEndReason::Sennichite:
      return S::Sennichite;
    case GameEndReason::Jishogi:
      return S::Jishogi;
    case GameEndReason::DrawByAgreement:
      return S::Hikiwake;
    case GameEndReason::OuteSennichite:
    case GameEndReason::ForfeitWin: {
      // These two reasons are written as an illegal action by the loser, so the winner's colour is
      // turned round: a Black win becomes WhiteIllegalAction. Without a winner nobody can be
      // blamed, and the game is recorded as Chudan.
      const auto winner = end.result.winner();
      if (!winner) return S::Chudan;
      return *winner == Color::Black ? S::WhiteIllegalAction : S::BlackIllegalAction;
    }
    case GameEndReason::Aborted:
    case GameEndReason::EngineFailed:
      return S::Chudan;
  }
  return S::Chudan;
}

// Drops fractions of a second and sets h only from one hour upwards. 3,725,000 ms gives h = 1, m =
// 2, s = 5, while 125,000 ms gives m = 2, s = 5 and leaves h at its default.
kifu_convert::TimeFormat time_format(std::uint64_t millis) {
  kifu_convert::TimeFormat format;
  if (millis >= 3'600'000) format.h = static_cast<std::uint8_t>((millis / 3'600'000) & 0xFF);
  const std::uint64_t seconds = millis / 1000;
  format.m = static_cast<std::uint8_t>((seconds % 3600) / 60);
  format.s = static_cast<std::uint8_t>(seconds % 60);
  return format;
}

// A comment split at every line feed, empty pieces kept.
std::vector<std::string> comment_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (true) {
    const std::size_t lf = text.find('\n');
    // When no line feed is left, lf is npos and substr takes the rest. Text ending in a line feed
    // thus yields a last empty piece, and empty text yields one empty piece.
    lines.emplace_back(text.substr(0, lf));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

JkfExportError invalid_tree(std::string reason) {
  return {JkfExportError::Kind::InvalidNodeTree, std::move(reason)};
}

// Prefers a named preset and otherwise writes out the full board, hands and side to move. The
// handicap stated in the game info is only a candidate, taken when its own start SFEN equals the
// real one, so a wrong label cannot change the exported position.
kifu_convert::Initial initial_of(const Kifu& kifu, const Position& position) {
  const std::string& sfen = kifu.start_position().sfen.text();
  Handicap candidate = Handicap::Other;
  if (kifu.game_info().handicap) {
    candidate = *kifu.game_info().handicap;
  } else if (sfen == hirate_sfen()) {
    candidate = Handicap::Hirate;
  }
  if (candidate != Handicap::Other) {
    // The cast below needs Handicap and Preset to share the same numbering.
    if (auto preset_sfen = start_sfen(candidate); preset_sfen && *preset_sfen == sfen)
      return {static_cast<kifu_convert::Preset>(candidate), std::nullopt};
  }
  const rules::Position& rules = position.rules_position();
  kifu_convert::StateFormat state;
  state.color = jkf_color(rules.side_to_move());
  for (std::uint8_t s = 0; s < Square::COUNT; ++s) {
    if (auto piece = rules.piece_at(Square{s})) {
      // The same split as place_of, but 0-based because it indexes the array. Empty squares keep
      // the default cell.
      state.board[s / 9][s % 9] = {jkf_color(piece->color), kind_of(piece->piece_type)};
    }
  }
  for (Color color : rules::ALL_COLORS) {
    kifu_convert::Hand& hand = state.hands[rules::index(color)];
    hand.fu = rules.hand_count(color, PieceType::Pawn);
    hand.ky = rules.hand_count(color, PieceType::Lance);
    hand.ke = rules.hand_count(color, PieceType::Knight);
    hand.gi = rules.hand_count(color, PieceType::Silver);
    hand.ki = rules.hand_count(color, PieceType::Gold);
    hand.ka = rules.hand_count(color, PieceType::Bishop);
    hand.hi = rules.hand_count(color, PieceType::Rook);
  }
  return {kifu_convert::Preset::Other, state};
}

// The walk of the tree in depth-first order with the position played forward and taken back, so a
// record of any depth and any number of variations costs time in proportion to its nodes. Each line
// (the main line, and every alternative) is built in its own list and put into its fork slot at
// the end.
std::expected<std::vector<kifu_convert::MoveFormat>, JkfExportError> tree_to_moves(const Kifu& kifu,
                                                                                   Position position) {
  struct Frame {
    // Points into the Kifu's own storage, so the tree must stay unchanged during the walk.
    const NodeId* id = nullptr;
    std::size_t line = 0;
    // Marks a frame that visits no node and only takes back the action of a node whose subtree is
    // finished.
    bool exit = false;
    bool parent_was_move = false;
    Square parent_destination{};
    // Time used so far on the path from the root, held per frame so that sibling variations do not
    // add to each other's sums.
    std::array<std::uint64_t, 2> totals{};
  };
  // Notes that the list child_line belongs in the forks of entry index of the list line. Indices
  // are used rather than pointers because lines grows, and its elements move, during the walk.
  struct Attachment {
    std::size_t line;
    std::size_t index;
    std::size_t child_line;
  };
  std::vector<std::vector<kifu_convert::MoveFormat>> lines(1);
  std::vector<Attachment> attachments;
  std::vector<Frame> stack;
  stack.push_back({&kifu.root_id(), 0, false, false, Square{}, {}});
  while (!stack.empty()) {
    // Copied out because pop_back destroys the element, and later pushes may reallocate the stack.
    const Frame frame = stack.back();
    stack.pop_back();
    if (frame.exit) {
      (void)position.unmake_action();
      continue;
    }
    const KifuNode* node = kifu.node(*frame.id);
    if (node == nullptr) return std::unexpected(invalid_tree(fmt::format("Node not found: {}", *frame.id)));
    kifu_convert::MoveFormat entry;
    bool is_move = false;
    bool applied = false;
    Square destination{};
    if (node->last_action) {
      if (const auto* end = std::get_if<kifu::GameEnd>(&*node->last_action)) {
        entry.special = special_of(*end);
        // A game end that the position refuses is still exported. It then counts as not applied,
        // so no exit frame is pushed and no earlier move is undone by mistake.
        applied = position.make_action(*node->last_action).has_value();
      } else {
        if (auto made = position.make_action(*node->last_action); !made) {
          return std::unexpected(
              invalid_tree(fmt::format("Failed to make action: {}", position_error_name(made.error()))));
        }
        applied = true;
        is_move = true;
        // Must follow make_action, since the move just played is the last one in the history.
        const rules::MoveRecord& record = position.rules_position().move_history().back();
        kifu_convert::MoveMoveFormat move;
        // After a move, node->turn is the side to play next, so the mover is the other colour.
        move.color = jkf_color(rules::flip(node->turn));
        destination = record.to();
        move.to = place_of(destination);
        if (const auto* normal = record.as_normal()) {
          move.from = place_of(normal->from);
          const PieceType placed = normal->placed.piece_type;
          // The piece is named as it was before the move. A pawn promoting now is placed as
          // ProPawn but written as Fu with promote set; a ProPawn that was promoted earlier is
          // written as To with promote false.
          move.piece = kind_of(normal->promoted ? rules::unpromote(placed).value_or(placed) : placed);
          move.promote = normal->promoted;
          if (normal->captured) move.capture = kind_of(normal->captured->piece_type);
          // The comparison is with the parent in the tree, so the first move of a variation looks
          // at the move before the fork, not at the sibling written ahead of it. The root and a
          // game end never count as a previous move.
          if (frame.parent_was_move && frame.parent_destination == destination) move.same = true;
        } else {
          const auto* drop = record.as_drop();
          move.piece = kind_of(drop->piece.piece_type);
          // A drop has no origin square, so from stays unset and H marks it instead.
          move.relative = kifu_convert::Relative::H;
        }
        entry.move = move;
      }
    }
    if (auto comment = kifu.comment_of(*frame.id)) {
      std::vector<std::string> lines_of_comment = comment_lines(*comment);
      if (!lines_of_comment.empty()) entry.comments = std::move(lines_of_comment);
    }
    std::array<std::uint64_t, 2> totals = frame.totals;
    if (node->time.consumed) {
      const std::uint64_t consumed = node->time.consumed->millis;
      std::uint64_t& total = totals[rules::index(node->turn)];
      if (node->last_action) {
        total += consumed;
        entry.time = kifu_convert::Time{time_format(consumed), time_format(total)};
      } else {
        // Time on a node without an action shows in that entry's total but is not carried to its
        // children, as totals is left unchanged.
        entry.time = kifu_convert::Time{time_format(consumed), time_format(total + consumed)};
      }
    }
    std::vector<kifu_convert::MoveFormat>& line = lines[frame.line];
    line.push_back(std::move(entry));
    // Pushed before the children, so it is popped only after all their subtrees, when the position
    // is again the one right after this node.
    if (applied) stack.push_back({frame.id, frame.line, true, false, Square{}, {}});
    const std::vector<NodeId>& children = node->children;
    if (children.empty()) continue;
    // The slot the first child will fill, as it is visited next on this same line. The
    // alternatives hang on that entry, not on this node's.
    const std::size_t first_index = lines[frame.line].size();
    std::vector<std::size_t> fork_lines;
    for (std::size_t k = 1; k < children.size(); ++k) {
      fork_lines.push_back(lines.size());
      attachments.push_back({frame.line, first_index, lines.size()});
      lines.emplace_back();
    }
    // Pushed in reverse because the stack is last in, first out. With three children the pops are
    // child 0 with its whole subtree, child 1, child 2, then this node's exit frame.
    for (std::size_t k = children.size(); k-- > 1;) {
      stack.push_back({&children[k], fork_lines[k - 1], false, is_move, destination, totals});
    }
    stack.push_back({&children[0], frame.line, false, is_move, destination, totals});
  }
  // A line's own alternatives were attached after the line itself was, so putting lines into
  // their slots from the last attachment back moves only finished lines; one entry's alternatives
  // were attached together and keep their order.
  std::size_t end = attachments.size();
  while (end > 0) {
    std::size_t begin = end - 1;
    // Widens the group to every alternative of the same entry. With attachments (0,1,1), (0,1,2),
    // (1,3,3), list 3 goes into list 1 first, then lists 1 and 2 go into list 0 in that order.
    while (begin > 0 && attachments[begin - 1].line == attachments[end - 1].line &&
           attachments[begin - 1].index == attachments[end - 1].index)
      --begin;
    for (std::size_t k = begin; k < end; ++k) {
      const Attachment& attachment = attachments[k];
      kifu_convert::MoveFormat& target = lines[attachment.line][attachment.index];
      if (!target.forks) target.forks.emplace();
      target.forks->push_back(std::move(lines[attachment.child_line]));
    }
    end = begin;
  }
  return std::move(lines[0]);
}

}  // namespace

std::string_view handicap_japanese_name(Handicap handicap) {
  return kHandicapNames[static_cast<std::size_t>(handicap)];
}

std::expected<std::string, JkfExportError> tavum_data_value(const Kifu& kifu) {
  const std::string json = kifu.serialize();
  auto compressed = deflate_raw(json);
  if (!compressed) {
    return std::unexpected(JkfExportError{JkfExportError::Kind::DataSerializationFailed,
                                          "Failed to compress Kifu data: " + compressed.error()});
  }
  // To read the value back, undo the steps in reverse: drop the "1;" prefix, decode the base64,
  // decompress, then parse the JSON.
  return "1;" + base64_encode(*compressed);
}

std::expected<kifu_convert::JsonKifuFormat, JkfExportError> kifu_to_jkf(const Kifu& kifu) {
  kifu_convert::JsonKifuFormat record;
  const kifu::GameInfo& info = kifu.game_info();
  const Position start = Position::from_board_sfen(kifu.start_position().sfen);
  record.initial = initial_of(kifu, start);
  // A handicap game's players are 下手 and 上手, as KIF readers look for them there.
  const bool handicap = !record.initial->data && record.initial->preset != kifu_convert::Preset::Hirate;
  // A start written out as a full board carries data, so it uses 先手 and 後手 even if a handicap is
  // stated. Absent player names leave their header out.
  if (info.black_player) record.header[handicap ? "下手" : "先手"] = *info.black_player;
  if (info.white_player) record.header[handicap ? "上手" : "後手"] = *info.white_player;
  if (info.handicap) record.header["手合割"] = std::string(handicap_japanese_name(*info.handicap));
  for (const auto& [key, value] : info.others)
    record.header[key] = value;
  auto data = tavum_data_value(kifu);
  if (!data) return std::unexpected(data.error());
  // Set after the free headers, so an entry in info.others with this key cannot replace the packed
  // data. Such an entry can replace the names and the handicap set earlier.
  record.header[std::string(kifu_convert::kTavumDataKey)] = std::move(*data);

  auto moves = tree_to_moves(kifu, start);
  if (!moves) return std::unexpected(moves.error());
  record.moves = std::move(*moves);
  return record;
}

std::expected<std::string, JkfExportError> export_kif(const Kifu& kifu) {
  auto record = kifu_to_jkf(kifu);
  if (!record) return std::unexpected(record.error());
  return kifu_convert::jkf_to_kif(*record);
}

// The flag in the result is true only when a "kif" file had to fall back to UTF-8. For other
// extensions, or none, the text passes through unchanged with false.
EncodedKif encode_kif_for_file(std::string_view text, std::optional<std::string_view> extension) {
  const auto is_kif = [](std::string_view ext) {
    // The extension is expected without its dot: "KIF" matches in any letter case, ".kif" does
    // not.
    if (ext.size() != 3) return false;
    constexpr std::string_view kKif = "kif";
    for (std::size_t i = 0; i < 3; ++i) {
      char c = ext[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kKif[i]) return false;
    }
    return true;
  };
  if (!extension || !is_kif(*extension)) return {std::string(text), false};
  if (auto bytes = kifu_convert::encode_shift_jis(text)) return {std::move(*bytes), false};
  tavum::log::warn(kKifLogTarget, "encode_kif_for_file: Shift-JISで表せない文字があるためUTF-8で保存します");
  std::string_view first_line = text.substr(0, text.find('\n'));
  if (!first_line.empty() && first_line.back() == '\r') first_line.remove_suffix(1);
  while (!first_line.empty() &&
         (first_line.front() == ' ' || first_line.front() == '\t' || first_line.front() == '\r' ||
          first_line.front() == '\f' || first_line.front() == '\v'))
    first_line.remove_prefix(1);
  // A first line that already starts with #KIF, after leading blanks, is kept as it is, so the
  // text never gets a second header line. Otherwise one naming UTF-8 is put in front.
  if (first_line.starts_with("#KIF")) return {std::string(text), true};
  return {"#KIF version=2.0 encoding=UTF-8\n" + std::string(text), true};
}

}  // namespace tavum::shogi::converter
