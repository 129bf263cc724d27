/*
 * Turns a parsed JKF record into a `Kifu` in up to two passes. The first builds a plain record
 * from the start position, the header and the move entries. If the header carries a tavum-data
 * copy of the record, the second decodes it, walks the same entries over it so that what they show
 * wins while details such as milliseconds survive, and removes nodes the entries no longer have.
 * Trouble with the copy costs a warning and yields the plain record; trouble in the first pass
 * fails the import. Both passes keep their own stacks instead of recursing.
 */
#include "src/record/converter/jkf_import.hpp"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kifu_convert/convert_error.hpp"
#include "kifu_convert/kif_writer.hpp"
#include "src/record/converter/codec.hpp"
#include "src/record/converter/kif.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/core/rules.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::converter::jkf {
namespace {

using kifu::GameEnd;
using kifu::GameEndReason;
using kifu::GameResult;
using kifu::Handicap;
using kifu::Kifu;
using kifu::KifuAction;
using kifu::KifuError;
using kifu::KifuTime;
using kifu::NodeId;
using kifu_convert::JkfColor;
using kifu_convert::MoveFormat;
using kifu_convert::Special;
using rules::Color;
using rules::PieceType;
using rules::Square;

constexpr std::string_view kLogTarget = "tavum_lib::shogi::converter::jkf::import";

Color color_of(JkfColor color) {
  return color == JkfColor::Black ? Color::Black : Color::White;
}

PieceType piece_type_of(kifu_convert::Kind kind) {
  using K = kifu_convert::Kind;
  switch (kind) {
    case K::Fu:
      return PieceType::Pawn;
    case K::Ky:
      return PieceType::Lance;
    case K::Ke:
      return PieceType::Knight;
    case K::Gi:
      return PieceType::Silver;
    case K::Ki:
      return PieceType::Gold;
    case K::Ka:
      return PieceType::Bishop;
    case K::Hi:
      return PieceType::Rook;
    case K::Ou:
      return PieceType::King;
    case K::To:
      return PieceType::ProPawn;
    case K::Ny:
      return PieceType::ProLance;
    case K::Nk:
      return PieceType::ProKnight;
    case K::Ng:
      return PieceType::ProSilver;
    case K::Um:
      return PieceType::ProBishop;
    case K::Ry:
      return PieceType::ProRook;
  }
  // Reached only by a value outside the listed kinds. The switch has no default, so a compiler can
  // warn when a new kind lacks its case.
  return PieceType::Pawn;
}

// The diagram of a record as the rules library's position: board[x - 1][y - 1] is file x, rank y.
std::expected<rules::Position, rules::SfenError> position_of(const kifu_convert::StateFormat& state) {
  rules::PositionSetup setup;
  for (std::size_t file = 0; file < 9; ++file) {
    for (std::size_t rank = 0; rank < 9; ++rank) {
      const kifu_convert::Piece& piece = state.board[file][rank];
      // A cell needs both colour and kind to hold a piece; with either one missing it counts as
      // empty.
      if (!piece.color || !piece.kind) continue;
      // The flat index is the numbering `square_of` uses: file 7, rank 6 is board[6][5] here and
      // goes to 6 * 9 + 5 = 59. The two must stay in step, or moves would miss the pieces of the
      // diagram.
      setup.board[file * 9 + rank] = rules::Piece{piece_type_of(*piece.kind), color_of(*piece.color)};
    }
  }
  for (std::size_t side = 0; side < 2; ++side) {
    const kifu_convert::Hand& hand = state.hands[side];
    // In the order of the rules library's hand kinds: rook, bishop, gold, silver, knight, lance, pawn.
    setup.hands[side] = {hand.hi, hand.ka, hand.ki, hand.gi, hand.ke, hand.ky, hand.fu};
  }
  setup.side_to_move = color_of(state.color);
  return rules::Position::from_setup(setup);
}

// Picks the start position: none stated gives the default `BoardSfen`, a named preset its fixed
// start, and the preset Other the diagram in `data`, without which it is refused. Positions the
// rules library or `create_record_start` rejects become a tree_construction error carrying the
// cause's name.
std::expected<BoardSfen, JkfImportError> start_of(const kifu_convert::JsonKifuFormat& record) {
  const auto refused = [](rules::SfenError error) {
    return std::unexpected(JkfImportError::tree_construction(
        fmt::format("Failed to create BoardSfen from StateFormat: {}", rules::name(error))));
  };
  if (!record.initial) return BoardSfen();
  if (record.initial->preset != kifu_convert::Preset::Other) {
    // The cast carries the preset's number straight over, so `Preset` and `Handicap` must number
    // the same handicaps alike. `game_info_from_header` relies on this too.
    auto sfen = BoardSfen::create_record_start(*start_sfen(static_cast<Handicap>(record.initial->preset)));
    if (!sfen) return refused(sfen.error());
    return *sfen;
  }
  if (!record.initial->data)
    return std::unexpected(JkfImportError::tree_construction("PresetOther requires data field"));
  auto position = position_of(*record.initial->data);
  if (!position) return refused(position.error());
  auto sfen = BoardSfen::create_record_start(*position);
  if (!sfen) return refused(sfen.error());
  return *sfen;
}

// Joins comment lines with a newline between them and none at the end: {"a", "b"} gives "a\nb", an
// empty list an empty string.
std::string joined(const std::vector<std::string>& comments) {
  std::string out;
  for (std::size_t i = 0; i < comments.size(); ++i) {
    if (i > 0) out += '\n';
    out += comments[i];
  }
  return out;
}

// An entry without a time leaves `consumed` unset, which is different from zero. Only the time of
// this move is read. The sum is made in 64 bits: 1 h 2 min 3 s is 3600 + 120 + 3 = 3723 seconds,
// stored as 3,723,000 ms, and a missing hour counts as 0.
KifuTime time_of(const MoveFormat& entry) {
  KifuTime time;
  if (entry.time) {
    const kifu_convert::TimeFormat& now = entry.time->now;
    const std::uint64_t seconds = std::uint64_t{now.h.value_or(0)} * 3600 + std::uint64_t{now.m} * 60 + now.s;
    time.consumed = kifu::DurationMS(seconds * 1000);
  }
  return time;
}

// Takes the 1-based file and rank to an index from 0 to 80: (7, 7) becomes 6 * 9 + 6 = 60. The
// range check has to come first, since a file of 10 would otherwise give an index past the board.
std::expected<Square, JkfImportError> square_of(const kifu_convert::PlaceFormat& place) {
  if (place.x < 1 || place.x > 9 || place.y < 1 || place.y > 9)
    return std::unexpected(JkfImportError::invalid_coordinate(place.x, place.y));
  return Square{static_cast<std::uint8_t>((place.x - 1) * 9 + (place.y - 1))};
}

// The action of an entry, or none for an entry that stands for nothing (no move and no special, or
// MATTA, FUZUMI, ERROR). `to_move` is the side to move where the entry stands.
std::expected<std::optional<KifuAction>, JkfImportError> action_of(const MoveFormat& entry, Color to_move) {
  // A move wins over a special when an entry has both. With `from` it is a board move and the
  // entry's piece is not consulted; without it, a drop of that piece. The entry's colour is not
  // part of the action, and whether the move can be played is left to `add_action`.
  if (entry.move) {
    auto to = square_of(entry.move->to);
    if (!to) return std::unexpected(to.error());
    if (entry.move->from) {
      auto from = square_of(*entry.move->from);
      if (!from) return std::unexpected(from.error());
      return KifuAction{rules::Move::normal(*from, *to, entry.move->promote.value_or(false))};
    }
    return KifuAction{rules::Move::drop(*to, piece_type_of(entry.move->piece))};
  }
  if (!entry.special) return std::optional<KifuAction>{};
  const auto win = [](Color winner, GameEndReason reason) {
    return KifuAction{GameEnd{GameResult::win(winner), reason}};
  };
  const auto draw = [](GameEndReason reason) { return KifuAction{GameEnd{GameResult::draw(), reason}}; };
  // Most of the ends below are decided by whose turn it is. With Black to move, Toryo, TimeUp,
  // IllegalMove and Tsumi make White the winner, and Kachi makes Black the winner.
  // BlackIllegalAction and WhiteIllegalAction name the loser themselves and ignore the turn.
  const Color other = rules::flip(to_move);
  switch (*entry.special) {
    case Special::Toryo:
      return win(other, GameEndReason::Resign);
    case Special::Chudan:
      return draw(GameEndReason::Aborted);
    case Special::Sennichite:
      return draw(GameEndReason::Sennichite);
    case Special::TimeUp:
      return win(other, GameEndReason::TimeUp);
    case Special::IllegalMove:
      return win(other, GameEndReason::IllegalMove);
    case Special::BlackIllegalAction:
      return win(Color::White, GameEndReason::IllegalMove);
    case Special::WhiteIllegalAction:
      return win(Color::Black, GameEndReason::IllegalMove);
    case Special::Jishogi:
      return draw(GameEndReason::Jishogi);
    case Special::Kachi:
      return win(to_move, GameEndReason::DeclarationWin);
    case Special::Hikiwake:
      return draw(GameEndReason::DrawByAgreement);
    case Special::Tsumi:
      return win(other, GameEndReason::Checkmate);
    case Special::Matta:
    case Special::Fuzumi:
    case Special::Error:
      return std::optional<KifuAction>{};
  }
  return std::optional<KifuAction>{};
}

// True of an entry at any index that has neither move nor special, with or without comments. The
// callers add the condition that it is the first of its list.
bool is_start_comment_entry(const MoveFormat& entry) {
  return !entry.move && !entry.special;
}

// An id the record does not know counts as Black to move.
Color node_turn(const Kifu& kifu, const NodeId& id) {
  const kifu::KifuNode* node = kifu.node(id);
  return node != nullptr ? node->turn : Color::Black;
}

// The node when its action is a game end, after which nothing can be played.
const kifu::KifuNode* ends_the_game(const Kifu& kifu, const NodeId& id) {
  const kifu::KifuNode* node = kifu.node(id);
  if (node == nullptr || !node->last_action || !std::holds_alternative<GameEnd>(*node->last_action))
    return nullptr;
  return node;
}

// Steps C and D without recursion: a line is added entry by entry; the alternatives met on the way
// wait on a stack and are added once their line is done, the deepest first, one entry's
// alternatives in their order. That is the order in which each parent gains its children.
std::expected<void, JkfImportError> add_move_entries(Kifu& kifu, const NodeId& root,
                                                     const std::vector<MoveFormat>& moves) {
  struct Task {
    NodeId parent;
    // Points into the caller's record, which must stay unchanged while tasks wait.
    const std::vector<MoveFormat>* list;
  };
  std::vector<Task> tasks{{root, &moves}};
  std::vector<std::pair<NodeId, const MoveFormat*>> pending;
  while (!tasks.empty()) {
    Task task = std::move(tasks.back());
    tasks.pop_back();
    NodeId parent = std::move(task.parent);
    const std::vector<MoveFormat>& list = *task.list;
    // Starts empty for each line, so the turn first comes from the parent node. After a move it
    // comes from the colour written in that move's entry, which thus decides who wins at a game
    // end later on the line.
    std::optional<JkfColor> last_mover;
    // Whether the line's last node ends the game, known from the entry that added it: looking the
    // node up again at every entry was a tenth of a long record's conversion.
    bool parent_ends_game = ends_the_game(kifu, parent) != nullptr;
    pending.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const MoveFormat& entry = list[i];
      const Color to_move =
          last_mover ? color_of(kifu_convert::opposite(*last_mover)) : node_turn(kifu, parent);
      auto action = action_of(entry, to_move);
      if (!action) return std::unexpected(action.error());
      if (!*action) {
        // Only the first entry's comments go to the parent; those of a later empty entry, or of
        // one holding MATTA, FUZUMI or ERROR, are not taken over.
        if (i == 0 && is_start_comment_entry(entry) && entry.comments)
          (void)kifu.set_comment(parent, joined(*entry.comments));
        continue;
      }
      // Some writers put a second game end (or moves) after the first; the first one stands.
      if (parent_ends_game) {
        // The difference from the root's ply counts moves from the start of this record, whatever
        // ply the root itself carries.
        tavum::log::warn(kLogTarget,
                         "the game ended at move {}; the entries after it on that line were not read",
                         kifu.node(parent)->ply - kifu.node(kifu.root_id())->ply);
        break;
      }
      const bool is_game_end = std::holds_alternative<GameEnd>(**action);
      auto added = kifu.add_action(parent, **action, time_of(entry));
      if (added) {
        if (entry.comments) (void)kifu.set_comment(*added, joined(*entry.comments));
        // Alternatives replace this entry, so they hang from the node before it. `parent` must be
        // stored before the next line moves it on to the new node.
        if (entry.forks) pending.emplace_back(parent, &entry);
        parent = std::move(*added);
        parent_ends_game = is_game_end;
        if (entry.move) last_mover = entry.move->color;
        continue;
      }
      // A game end that cannot be added fails the conversion; only a refused move is turned into
      // an end of its own.
      if (is_game_end) {
        return std::unexpected(
            JkfImportError::tree_construction("Failed to add node: " + added.error().debug()));
      }
      // A move the position refuses ends its line with the game end it stands for.
      KifuAction illegal = GameEnd{GameResult::win(rules::flip(to_move)), GameEndReason::IllegalMove};
      auto ended = kifu.add_action(parent, illegal, time_of(entry));
      if (!ended) {
        return std::unexpected(JkfImportError::tree_construction("Failed to add illegal-move game end: " +
                                                                 ended.error().debug()));
      }
      if (entry.comments) (void)kifu.set_comment(*ended, joined(*entry.comments));
      // The line stops here, but the alternatives to the refused move are still read, from the
      // position before it.
      if (entry.forks) pending.emplace_back(parent, &entry);
      break;
    }
    // Pushed in reverse so that they come off the stack in order. If an early entry has the
    // alternatives a, b and a later one c, d, the pushes are b, a, d, c and the lines are added as
    // c, d, a, b.
    for (const auto& [fork_parent, entry] : pending) {
      for (std::size_t f = entry->forks->size(); f-- > 0;) {
        const std::vector<MoveFormat>& fork = (*entry->forks)[f];
        if (!fork.empty()) tasks.push_back({fork_parent, &fork});
      }
    }
  }
  return {};
}

// Undoes the layers of the stored copy from the outside in: version, base64, raw deflate, JSON.
// The version is all that stands before the first semicolon and must be exactly "1", so "10;…" is
// refused. Each layer fails with its own text, which `jkf_to_kifu` puts into its warning.
std::expected<Kifu, JkfImportError> decode_tavum_data(std::string_view value) {
  const std::size_t semicolon = value.find(';');
  if (semicolon == std::string_view::npos) {
    return std::unexpected(
        JkfImportError::data_deserialization_failed("Invalid tavum-data format: expected 'version;data'"));
  }
  const std::string_view version = value.substr(0, semicolon);
  if (version != "1") {
    return std::unexpected(JkfImportError::data_deserialization_failed(
        fmt::format("Unsupported tavum-data version: {}", version)));
  }
  auto compressed = base64_decode(value.substr(semicolon + 1));
  if (!compressed) {
    return std::unexpected(
        JkfImportError::data_deserialization_failed("Failed to decode base64: " + compressed.error()));
  }
  // The limit bounds the unpacked size, since a short header value can inflate to a very large
  // text.
  auto json = inflate_raw(*compressed, kMaxInflatedBytes);
  if (!json) {
    return std::unexpected(
        JkfImportError::data_deserialization_failed("Failed to decompress data: " + json.error()));
  }
  auto kifu = Kifu::from_json(*json);
  if (!kifu) {
    return std::unexpected(
        JkfImportError::data_deserialization_failed("Failed to deserialize Kifu from JSON: " + kifu.error()));
  }
  return std::move(*kifu);
}

// Splits at runs of ASCII white space, with no empty fields for leading, trailing or repeated
// blanks. The fields are views into `text` and must not outlive it.
std::vector<std::string_view> sfen_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  const auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i]))
      ++i;
    const std::size_t begin = i;
    while (i < text.size() && !is_space(text[i]))
      ++i;
    if (i > begin) fields.push_back(text.substr(begin, i - begin));
  }
  return fields;
}

bool same_start(std::string_view a, std::string_view b) {
  const auto fa = sfen_fields(a);
  const auto fb = sfen_fields(b);
  // In an SFEN text these three are the board, the side to move and the hands. The move number
  // after them is left out, so "… b - 1" and "… b - 5" are the same start. Texts with fewer fields
  // must be equal as a whole.
  if (fa.size() >= 3 && fb.size() >= 3) return fa[0] == fb[0] && fa[1] == fb[1] && fa[2] == fb[2];
  return a == b;
}

bool actions_match(const KifuAction& a, const KifuAction& b) {
  const auto* end_a = std::get_if<GameEnd>(&a);
  const auto* end_b = std::get_if<GameEnd>(&b);
  // A game end matches only another game end, and by its result alone. If the copy says Black won
  // by resignation and the text that Black won on time, they match, and the node keeps the copy's
  // reason.
  if (end_a != nullptr || end_b != nullptr)
    return end_a != nullptr && end_b != nullptr && end_a->result == end_b->result;
  return std::get<rules::Move>(a) == std::get<rules::Move>(b);
}

// Step G without recursion. Each frame is one call for (parent, list, index): it finds or adds the
// node for the entry, then waits for the rest of its line and then for each of its alternatives,
// and finally puts its children in order. `result` carries a finished call's node to its caller.
std::expected<void, JkfImportError> sync_move_entries(Kifu& kifu, const NodeId& root,
                                                      const std::vector<MoveFormat>& moves,
                                                      std::unordered_set<NodeId>& visited) {
  // Start finds the entry's node, AfterRest means the rest of its line has returned, AfterFork
  // that alternative number `fork` has. `node` is set on leaving Start and `collected` gathers the
  // first nodes of the alternatives.
  enum class Phase : std::uint8_t { Start, AfterRest, AfterFork };
  struct Frame {
    NodeId parent;
    const std::vector<MoveFormat>* list;
    std::size_t index;
    std::optional<JkfColor> last_mover;
    Phase phase = Phase::Start;
    NodeId node{};
    std::size_t fork = 0;
    std::vector<NodeId> collected{};
  };
  std::vector<Frame> frames;
  frames.push_back({root, &moves, 0, std::nullopt});
  std::optional<NodeId> result;
  // Gives the first non-empty alternative at or after `from`. An index equal to the number of
  // alternatives means that none is left.
  const auto next_fork = [](const Frame& frame, std::size_t from) {
    const MoveFormat& entry = (*frame.list)[frame.index];
    if (!entry.forks) return from;
    while (from < entry.forks->size() && (*entry.forks)[from].empty())
      ++from;
    return from;
  };
  while (!frames.empty()) {
    Frame& frame = frames.back();
    const std::vector<MoveFormat>& list = *frame.list;
    if (frame.phase == Phase::Start) {
      // Entries that stand for nothing are passed over; the start entry's comments go to the parent.
      std::optional<KifuAction> action;
      while (frame.index < list.size()) {
        const MoveFormat& entry = list[frame.index];
        const Color to_move = frame.last_mover ? color_of(kifu_convert::opposite(*frame.last_mover))
                                               : node_turn(kifu, frame.parent);
        auto read = action_of(entry, to_move);
        if (!read) return std::unexpected(read.error());
        if (*read) {
          action = std::move(*read);
          break;
        }
        if (frame.index == 0 && is_start_comment_entry(entry))
          (void)kifu.set_comment(frame.parent, entry.comments ? joined(*entry.comments) : std::string());
        ++frame.index;
      }
      if (!action) {
        // The list ran out without an action. Clearing `result` tells the caller that there is no
        // node, so an alternative made only of such entries is not collected.
        result.reset();
        frames.pop_back();
        continue;
      }
      const MoveFormat& entry = list[frame.index];
      // A child already claimed by an earlier line of this parent is passed over: two variations
      // may open with the same move, and each keeps its own node.
      std::optional<NodeId> match;
      if (const kifu::KifuNode* parent = kifu.node(frame.parent)) {
        for (const NodeId& child : parent->children) {
          const kifu::KifuNode* node = kifu.node(child);
          if (node != nullptr && !visited.contains(child) && node->last_action &&
              actions_match(*node->last_action, *action)) {
            match = child;
            break;
          }
        }
      }
      if (match) {
        (void)kifu.set_comment(*match, entry.comments ? joined(*entry.comments) : std::string());
        // Without a time in the entry the stored one stands. With one, whole seconds are compared:
        // a stored 12,345 ms is kept when the text shows 12 s and becomes 13,000 ms when it shows
        // 13 s. `visible.consumed` is set here because `time_of` fills it whenever the entry has a
        // time.
        if (entry.time) {
          KifuTime time = kifu.node(*match)->time;
          const KifuTime visible = time_of(entry);
          // The text shows whole seconds; the stored milliseconds stand while they agree with it.
          if (!time.consumed || time.consumed->millis / 1000 != visible.consumed->millis / 1000)
            time.consumed = visible.consumed;
          kifu.set_time(*match, time);
        }
      } else {
        // Unlike `add_move_entries`, a refused move is an error here and not an illegal-move end;
        // `jkf_to_kifu` then falls back to the plain record.
        auto added = kifu.add_action(frame.parent, *action, time_of(entry));
        if (!added) {
          return std::unexpected(JkfImportError::tree_construction("Failed to add node during sync: " +
                                                                   added.error().debug()));
        }
        match = *added;
        if (entry.comments) (void)kifu.set_comment(*match, joined(*entry.comments));
      }
      // Claims the node before the alternatives are read, so none of them can match it again. The
      // same set later tells `prune_unvisited` what to keep.
      visited.insert(*match);
      frame.node = *match;
      frame.phase = Phase::AfterRest;
      // A special has no colour of its own, so the last mover carries over it.
      std::optional<JkfColor> mover =
          entry.move ? std::optional<JkfColor>(entry.move->color) : frame.last_mover;
      // What the new frame needs is copied out first: push_back may move the frames, after which
      // `frame` must not be touched. The `continue` fetches it anew.
      const std::vector<MoveFormat>* rest_list = frame.list;
      const std::size_t rest_index = frame.index + 1;
      NodeId child_parent = *match;
      frames.push_back({std::move(child_parent), rest_list, rest_index, mover});
      continue;
    }
    // After the rest of the line `result` holds the next node of that same line, which is no
    // alternative, so it is collected only in AfterFork.
    if (frame.phase == Phase::AfterFork && result) frame.collected.push_back(*result);
    const std::size_t fork = next_fork(frame, frame.phase == Phase::AfterRest ? 0 : frame.fork + 1);
    const MoveFormat& entry = list[frame.index];
    if (entry.forks && fork < entry.forks->size()) {
      frame.phase = Phase::AfterFork;
      frame.fork = fork;
      NodeId parent = frame.parent;
      const std::vector<MoveFormat>* fork_list = &(*entry.forks)[fork];
      // An alternative starts at index 0 with no last mover, so its turn is read from the parent
      // it shares with this entry.
      frames.push_back({std::move(parent), fork_list, 0, std::nullopt});
      continue;
    }
    (void)kifu.set_child_index(frame.node, 0);
    // With the entry's own node at index 0, the alternatives follow from 1: two of them, a and b,
    // end at 1 and 2. This waits until all alternatives are back, because each of them has put its
    // own node first under the same parent.
    for (std::size_t k = 0; k < frame.collected.size(); ++k)
      (void)kifu.set_child_index(frame.collected[k], k + 1);
    result = frame.node;
    frames.pop_back();
  }
  return {};
}

// Walks down from the root through visited nodes and removes each child no entry claimed. Removed
// children are not searched: the parent of a visited node is itself visited, so nothing to keep
// lies below them.
std::expected<void, JkfImportError> prune_unvisited(Kifu& kifu, const NodeId& root,
                                                    const std::unordered_set<NodeId>& visited) {
  std::vector<NodeId> stack{root};
  while (!stack.empty()) {
    const NodeId id = std::move(stack.back());
    stack.pop_back();
    const kifu::KifuNode* node = kifu.node(id);
    if (node == nullptr)
      return std::unexpected(JkfImportError::tree_construction(fmt::format("Node not found: {}", id)));
    // A copy, because `remove_node` changes the parent's list of children while the loop runs over
    // it.
    const std::vector<NodeId> children = node->children;
    for (const NodeId& child : children) {
      if (visited.contains(child)) {
        stack.push_back(child);
      } else if (auto removed = kifu.remove_node(child); !removed) {
        return std::unexpected(
            JkfImportError::tree_construction("Failed to remove node: " + removed.error().debug()));
      }
    }
  }
  return {};
}

void warn_ignored(const JkfImportError& error) {
  tavum::log::warn(kLogTarget, "tavum-data ignored: {} (metadata will be lost)", error.debug());
}

}  // namespace

// The name must match exactly; any other gives none. The loop relies on the handicaps being
// numbered from 0 to kHandicapCount - 1 without gaps.
std::optional<Handicap> handicap_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kifu::kHandicapCount; ++i) {
    const auto handicap = static_cast<Handicap>(i);
    if (handicap_japanese_name(handicap) == name) return handicap;
  }
  return std::nullopt;
}

kifu::GameInfo game_info_from_header(const std::unordered_map<std::string, std::string>& header,
                                     const std::optional<kifu_convert::Initial>& initial) {
  kifu::GameInfo info;
  // A handicap record names its players 下手 (Black) and 上手 (White); 先手 and 後手 win where a
  // header has both.
  for (const auto& [key, value] : header) {
    if (key == "先手") {
      info.black_player = value;
    } else if (key == "後手") {
      info.white_player = value;
    } else if (key == "下手") {
      // The map has no fixed order, so 下手 asks whether 先手 is present instead of relying on which
      // comes first. 上手 does the same with 後手.
      if (!header.contains("先手")) info.black_player = value;
    } else if (key == "上手") {
      if (!header.contains("後手")) info.white_player = value;
    } else if (key == "手合割") {
      // A name that is not known leaves the handicap unset, and the preset, if there is one, fills
      // it in below. The header's text is not kept in `others`.
      info.handicap = handicap_from_name(value);
    } else if (key != kifu_convert::kTavumDataKey) {
      info.others.emplace(key, value);
    }
  }
  // A record that states no start position starts from the even game, and says so in its information.
  if (!info.handicap && !initial) info.handicap = Handicap::Hirate;
  if (!info.handicap && initial && initial->preset != kifu_convert::Preset::Other)
    info.handicap = static_cast<Handicap>(initial->preset);
  return info;
}

std::expected<Kifu, JkfImportError> jkf_to_kifu(kifu_convert::JsonKifuFormat record) {
  auto start = start_of(record);
  if (!start) return std::unexpected(start.error());
  Kifu plain(*start);
  kifu::GameInfo info = game_info_from_header(record.header, record.initial);
  // Given as a copy, because `info` is used again for the merged record at the end.
  plain.set_game_info(info);
  plain.reserve_nodes(record.moves.size());  // the main line's; variations grow the tables as they come
  if (auto added = add_move_entries(plain, plain.root_id(), record.moves); !added)
    return std::unexpected(added.error());

  auto data = record.header.find(std::string(kifu_convert::kTavumDataKey));
  if (data == record.header.end()) return plain;
  auto restored = decode_tavum_data(data->second);
  if (!restored) {
    warn_ignored(restored.error());
    return plain;
  }
  // Moves of the copy make sense only from the same position, so a different start makes the whole
  // copy useless and the plain record is returned.
  if (!same_start(restored->start_position().sfen.text(), plain.start_position().sfen.text())) {
    tavum::log::warn(kLogTarget, "tavum-data ignored: initial position mismatch (metadata will be lost)");
    return plain;
  }
  // The copy is reconciled on a scratch record so that a failure leaves the plain conversion.
  Kifu merged = std::move(*restored);
  std::unordered_set<NodeId> visited{merged.root_id()};
  const NodeId root = merged.root_id();
  auto synced = sync_move_entries(merged, root, record.moves, visited);
  // Pruning must wait for a complete sync: before that, nodes of lines not yet read would look
  // unclaimed and be removed.
  if (synced) synced = prune_unvisited(merged, root, visited);
  if (!synced) {
    warn_ignored(synced.error());
    return plain;
  }
  // Names, handicap and other header entries come from the text and replace those stored in the
  // copy.
  merged.set_game_info(std::move(info));
  return merged;
}

}  // namespace tavum::shogi::converter::jkf

// The sealed converters of jkf_import.hpp's error (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::shogi::converter::jkf::JkfImportError);
