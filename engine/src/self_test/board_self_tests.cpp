/*
 * Checks the board code against fixed answers and reports each result by name to a UnitTester.
 * Three entry points at the end open the top sections; the one for positions runs a row of helper
 * checks, which open sections of their own below it. Most helpers set up a Line from SFEN text,
 * play moves on it and compare what the position answers with constants. Two helpers play random
 * games from a fixed seed and test the position after each move; the longer of them runs only when
 * an option asks for games.
 */
#include "self_test/board_self_tests.hpp"

#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bitboard.hpp"
#include "book/book_tools.hpp"
#include "movegen.hpp"
#include "position.hpp"

namespace engine {
namespace {

// Opens a section for the lifetime of the object.
class Section {
 public:
  // Push and pop are tied to the object's life, so nested sections close in reverse order and an
  // early return still closes its section.
  Section(UnitTester& tester, std::string name) : tester_(tester) { tester_.push_section(std::move(name)); }
  ~Section() { tester_.pop_section(); }
  // A copy would pop the same section a second time when destroyed.
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

 private:
  UnitTester& tester_;
};

constexpr std::string_view HIRATE = START_SFEN;
constexpr std::string_view MATSURI = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1";
constexpr std::string_view HANDI2 = "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
constexpr std::string_view HANDI4 = "1nsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
// In this position and the next, a rook on 4f or 5f drives the king between 5d and 4d, checking on
// each rook move. After four plies the position recurs with the same side to move: here that is
// Black, who gave the checks, and in the next it is White, who received them.
constexpr std::string_view REP_LOSE = "lnsg1gsnl/1r5b1/ppppppppp/4k4/9/5R3/PPPPPPPPP/1B7/LNSGKGSNL b - 1";
constexpr std::string_view REP_WIN = "lnsg1gsnl/1r5b1/ppppppppp/4k4/9/4R4/PPPPPPPPP/1B7/LNSGKGSNL w - 1";
constexpr std::string_view PAWN_ZONE =
    "lnsgk1snl/1r4g2/p1ppppb1p/6pP1/7R1/2P6/P2PPPP1P/1SG6/LN2KGSNL b BP2p 21";
constexpr std::string_view BISHOP_ZONE = "5B1n1/8k/6Rpp/9/9/9/1+p7/9/K8 b rb4g4s3n4l15p 1";

// Each of the two random-game checks starts its own generator from this value, so a failing game
// comes up again on the next run.
constexpr uint64_t RANDOM_SEED = 114514;

Bitboard squares(std::initializer_list<Square> list) {
  Bitboard b;
  for (const Square sq : list)
    b |= SQUARE_BB[sq];
  return b;
}

// A position with the records of the moves made on it.
struct Line {
  Position pos;
  // The position keeps pointers to these records. Growing a deque at its end leaves existing
  // elements where they are, whereas a vector could move them and leave the position pointing at
  // freed memory.
  std::deque<StateInfo> states;

  // The root position needs a record of its own before any move is made. The result of set is
  // dropped, so callers must pass valid SFEN text.
  explicit Line(std::string_view sfen) {
    states.emplace_back();
    (void)pos.set(sfen, &states.back());
  }
  // The record is added first because do_move fills it in, and gives_check is an argument so that
  // it is answered on the position before the move. Legality is not tested here.
  void make(Move m) {
    states.emplace_back();
    pos.do_move(m, states.back(), pos.gives_check(m));
  }
  // The short form lacks the moving piece; to_move reads it from the current board, so convert a
  // move only when it is about to be played.
  void make(Move16 m) { make(pos.to_move(m)); }
  void make_text(std::string_view text) { make(pos.to_move(text)); }
};

std::vector<Move> generated_moves(Move* (*generator)(const Position&, Move*), const Position& pos) {
  auto list = std::make_unique<MoveList>();
  // The generator writes from the start of the array and returns the end of what it wrote; begin()
  // and end() span the right moves only once that pointer is stored.
  list->last = generator(pos, list->moves);
  return {list->begin(), list->end()};
}

bool contains(const std::vector<Move>& moves, Move m) {
  for (const Move x : moves) {
    if (x == m) return true;
  }
  return false;
}

// The legal moves of a random player's turn: the `_all` generators filtered by `legal`.
std::vector<Move> random_player_moves(const Position& pos) {
  // The evasion generator is meant for a king in check and the other for a king that is not, so
  // the choice must follow in_check().
  const auto generator = pos.in_check() ? &generate<GenKind::EVASIONS_ALL> : &generate<GenKind::NON_EVASIONS_ALL>;
  std::vector<Move> legal;
  for (const Move m : generated_moves(generator, pos)) {
    if (pos.legal(m)) legal.push_back(m);
  }
  return legal;
}

// Plays a random game from the start position, calling `after_move` after each move; a false answer
// marks the game failed. The records come from one array, reused by every game.
bool play_random_game(Xorshift64Star& random, std::vector<StateInfo>& records, int max_moves,
                      const std::function<bool(Position&)>& after_move) {
  Position pos;
  // The position refers to this local record and to the caller's array, so after_move must not
  // keep a reference to the position.
  StateInfo root{};
  (void)pos.set(START_SFEN, &root);
  bool passed = true;
  for (int ply = 0; ply < max_moves; ++ply) {
    const std::vector<Move> moves = random_player_moves(pos);
    // No legal move ends the game early; the test also keeps the modulo below from dividing by
    // zero.
    if (moves.empty()) break;
    const Move m = moves[random.next() % moves.size()];
    // Clears what an earlier game left in this slot. The array needs at least max_moves entries,
    // since ply is used as the index unchecked.
    records[static_cast<size_t>(ply)] = StateInfo{};
    pos.do_move(m, records[static_cast<size_t>(ply)], pos.gives_check(m));
    // A failure is remembered but play goes on, so the number of random draws, and with it every
    // later game, does not depend on the outcome of the checks.
    if (!after_move(pos)) passed = false;
  }
  return passed;
}

void to_move_checks(UnitTester& tester) {
  const Section section(tester, "to_move()");
  Line hirate(HIRATE);
  const Position& pos = hirate.pos;
  // The special moves come back unchanged whatever the board holds.
  tester.test("MOVE_NONE", pos.to_move(static_cast<Move16>(MOVE_NONE)) == MOVE_NONE);
  tester.test("MOVE_WIN", pos.to_move(static_cast<Move16>(MOVE_WIN)) == MOVE_WIN);
  tester.test("MOVE_NULL", pos.to_move(static_cast<Move16>(MOVE_NULL)) == MOVE_NULL);
  // The bishop on 8h is added to the short move. The path is blocked by the pawn on 7g, yet
  // conversion succeeds: it does not test whether the piece can reach the square.
  tester.test("make_move16(SQ_88, SQ_22)",
              pos.to_move(make_move16(SQ_88, SQ_22)) == make_move(SQ_88, SQ_22, B_BISHOP));
  tester.test("make_move_promote16(SQ_88, SQ_22)",
              pos.to_move(make_move_promote16(SQ_88, SQ_22)) == make_move_promote(SQ_88, SQ_22, B_BISHOP));
  // It is Black's turn and White's bishop stands on 2b, so the conversion is refused.
  tester.test("make_move16(SQ_22, SQ_88)", pos.to_move(make_move16(SQ_22, SQ_88)) == MOVE_NONE);
  tester.test("make_move_promote16(SQ_22, SQ_88)",
              pos.to_move(make_move_promote16(SQ_22, SQ_88)) == MOVE_NONE);
  // White is to move here, so the dropped gold must come back as White's although the short move
  // names no colour.
  Line matsuri(MATSURI);
  tester.test("make_move_drop(SQ_55,GOLD)",
              matsuri.pos.to_move(make_move_drop(SQ_55, GOLD)) == make_move_drop(SQ_55, GOLD, WHITE));
}

void legality_checks(UnitTester& tester) {
  const Section section(tester, "legality");
  Line hirate(HIRATE);
  const Position& pos = hirate.pos;
  tester.test("make_move(SQ_77, SQ_76) is pseudo_legal == true",
              pos.pseudo_legal_all(pos.to_move(make_move16(SQ_77, SQ_76))));
  // The pawn on 7g stands on the bishop's diagonal, so the move that converts well above is
  // rejected here.
  tester.test("make_move(SQ_88, SQ_22) is pseudo_legal == false",
              !pos.pseudo_legal_all(pos.to_move(make_move16(SQ_88, SQ_22))));
}

void attacks_checks(UnitTester& tester) {
  const Section section(tester, "attacks_bb");
  Line hirate(HIRATE);
  const Position& pos = hirate.pos;
  tester.test("attacks_by<BLACK,PAWN>", pos.attacks_by(BLACK, PAWN) == RANK_BB[RANK_6]);
  tester.test("attacks_by<WHITE,PAWN>", pos.attacks_by(WHITE, PAWN) == RANK_BB[RANK_4]);
  // The knight on 2i reaches 1g and 3g, the one on 8i reaches 7g and 9g; squares held by their own
  // pawns count as attacked.
  tester.test("attacks_by<BLACK,KNIGHT>",
              pos.attacks_by(BLACK, KNIGHT) == squares({SQ_17, SQ_37, SQ_77, SQ_97}));
  tester.test("attacks_by<BLACK,GOLDS>",
              pos.attacks_by(BLACK, GOLDS) == (GOLD_EFFECT_BB[SQ_49][BLACK] | GOLD_EFFECT_BB[SQ_69][BLACK]));
  tester.test("attacks_by<WHITE,GOLDS>",
              pos.attacks_by(WHITE, GOLDS) == (GOLD_EFFECT_BB[SQ_41][WHITE] | GOLD_EFFECT_BB[SQ_61][WHITE]));
}

void repetition_checks(UnitTester& tester) {
  const Section section(tester, "is_repetition");
  {
    Line line(HIRATE);
    // Both kings step out and back, so the start position recurs after four plies without a check:
    // a draw at distance 4.
    BookTools::feed_position_string(line.pos, "startpos moves 5i5h 5a5b 5h5i 5b5a", line.states,
                                    [](Position&, Move) {});
    int distance = 0;
    const RepetitionState state = line.pos.is_repetition(&distance);
    tester.test("REPETITION_DRAW", state == REPETITION_DRAW && distance == 4);
  }
  {
    Line line(REP_LOSE);
    // The rook checks on the first and third move and the king's last step restores the position.
    // Black, to move again, is the side that kept checking and so loses.
    for (const char* m : {"4f5f", "5d4d", "5f4f", "4d5d"})
      line.make_text(m);
    tester.test("REPETITION_LOSE", line.pos.is_repetition() == REPETITION_LOSE);
  }
  {
    Line line(REP_WIN);
    // The same cycle entered one ply later: White is to move and was the one being checked, which
    // makes the repetition a win.
    for (const char* m : {"5d4d", "5f4f", "4d5d", "4f5f"})
      line.make_text(m);
    tester.test("REPETITION_WIN", line.pos.is_repetition() == REPETITION_WIN);
  }
}

void entering_king_checks(UnitTester& tester) {
  const Section section(tester, "EnteringKing");
  struct Expectation {
    std::string_view name;
    std::string_view sfen;
    int32_t black;
    int32_t white;
  };
  struct RuleCase {
    const char* section;
    EnteringKingRule rule;
    std::vector<Expectation> positions;
  };
  // Under the _H rules White's figure drops by the value of the pieces missing at the start:
  // without rook and bishop 27 becomes 17, and without two lances as well 15. Black's stays at 28,
  // and the rules without _H ignore the handicap.
  const RuleCase rules[] = {
      {"EKR_27_POINT", EKR_27_POINT, {{"hirate", HIRATE, 28, 27}, {"handi2", HANDI2, 28, 27}}},
      {"EKR_24_POINT", EKR_24_POINT, {{"hirate", HIRATE, 31, 31}, {"handi2", HANDI2, 31, 31}}},
      {"EKR_27_POINT_H",
       EKR_27_POINT_H,
       {{"hirate", HIRATE, 28, 27}, {"handi2", HANDI2, 28, 17}, {"handi4", HANDI4, 28, 15}}},
      {"EKR_24_POINT_H",
       EKR_24_POINT_H,
       {{"hirate", HIRATE, 31, 31}, {"handi2", HANDI2, 31, 21}, {"handi4", HANDI4, 31, 19}}},
  };
  for (const RuleCase& rule : rules) {
    const Section inner(tester, rule.section);
    for (const Expectation& e : rule.positions) {
      Line line(e.sfen);
      line.pos.entering_king_rule = rule.rule;
      // The points were worked out when the SFEN was set, before the rule was changed, so they
      // must be computed again.
      line.pos.update_entering_point();
      tester.test(e.name, line.pos.entering_king_point[BLACK] == e.black &&
                              line.pos.entering_king_point[WHITE] == e.white);
    }
  }
}

void generator_checks(UnitTester& tester) {
  const Section section(tester, "GenMove");
  {
    Line line(PAWN_ZONE);
    const Position& pos = line.pos;
    const Move plain = static_cast<Move>(67083);
    const Move promotion = static_cast<Move>(624139);
    struct Row {
      Move* (*generator)(const Position&, Move*);
      bool has_plain;
      bool has_promotion;
    };
    // Leaving a pawn unpromoted is listed only by _ALL generators that cover this move. The
    // promotion is not a capture, so it appears among the quiets but not the plain captures. The
    // last two rows expect neither form: the move belongs to the captures-plus-promotions half,
    // and listing it in both halves would yield it twice.
    const Row rows[] = {
        {&generate<GenKind::QUIETS>, false, true},
        {&generate<GenKind::CAPTURES>, false, false},
        {&generate<GenKind::NON_EVASIONS>, false, true},
        {&generate<GenKind::NON_EVASIONS_ALL>, true, true},
        {&generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS>, false, true},
        {&generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS_ALL>, true, true},
        {&generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS>, false, false},
        {&generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS_ALL>, false, false},
    };
    bool passed = true;
    for (const Row& row : rows) {
      const std::vector<Move> moves = generated_moves(row.generator, pos);
      // Once false, passed stays false, so one wrong generator fails the whole table.
      passed = passed && contains(moves, plain) == row.has_plain &&
               contains(moves, promotion) == row.has_promotion;
    }
    tester.test("pawn's unpromoted move", passed);
  }
  {
    Line line(BISHOP_ZONE);
    const Position& pos = line.pos;
    const Move plain = static_cast<Move>(331147);
    const Move promotion = static_cast<Move>(888203);
    const std::vector<Move> legal = generated_moves(&generate<GenKind::LEGAL>, pos);
    const std::vector<Move> captures = generated_moves(&generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS>, pos);
    const std::vector<Move> captures_all = generated_moves(&generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS_ALL>, pos);
    const std::vector<Move> quiets = generated_moves(&generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS>, pos);
    const std::vector<Move> quiets_all = generated_moves(&generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS_ALL>, pos);
    // The same split for a bishop: both forms belong to the capture half, with the unpromoted one
    // only in its _ALL variant, and neither may show up in the quiet half. The legal list must
    // hold both.
    tester.test("bishop's unpromoted move",
                contains(legal, plain) && contains(legal, promotion) && contains(captures, promotion) &&
                    !contains(captures, plain) && !contains(quiets, plain) && !contains(quiets, promotion) &&
                    !contains(quiets_all, plain) && !contains(quiets_all, promotion) &&
                    contains(captures_all, plain) && contains(captures_all, promotion));
  }
}

void exchange_checks(UnitTester& tester) {
  const Section section(tester, "see_ge");
  Line line(HIRATE);
  line.make_text("7g7f");
  line.make_text("3c3d");
  // A move is worth exactly value when the answer turns from true to false between value and value
  // + 1; the third call checks that a lower threshold still holds.
  auto check = [&](const char* text, Move m, int32_t value) {
    const Position& pos = line.pos;
    tester.test(text, pos.see_ge(m, value) && !pos.see_ge(m, value + 1) && pos.see_ge(m, value - 1));
  };
  const Move trade = line.pos.to_move(make_move_promote16(SQ_88, SQ_22));
  // Bishop takes bishop and is retaken: 855 - 855 = 0. The promotion adds nothing, because the
  // mover's value is read from the board before it moves.
  check("pos1move", trade, 0);
  line.make(trade);
  // Not a legal move, but make plays it anyway; it hands the turn back to Black with the horse
  // still on 2b.
  line.make(make_move16(SQ_83, SQ_24));
  // The horse wins a silver and is retaken: 495 - 945 = -450.
  check("pos2move", line.pos.to_move(make_move16(SQ_22, SQ_31)), -450);
  // The knight takes the bishop and the horse on 2b takes the knight: 405 - 855 = -450.
  check("pos2drop", line.pos.to_move(make_move_drop(SQ_33, BISHOP)), -450);
  // The horse enters an empty square and falls to the knight, so its full 945 is lost.
  check("pos2move", line.pos.to_move(make_move16(SQ_22, SQ_33)), -945);
}

void null_move_checks(UnitTester& tester) {
  const Section section(tester, "nullmove");
  Line line(MATSURI);
  StateInfo state{};
  line.pos.do_null_move(state);
  tester.test("pos_is_ok()", line.pos.pos_is_ok());
  // The position points at the local record while the null move is in force; undoing it moves the
  // position back to a record owned by the line before the local one goes away.
  line.pos.undo_null_move();
}

std::string hex(const PackedSfen& record) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : record.data) {
    // High half first, so the byte 0x59 is written as "59", in the order of the expected strings.
    text += DIGITS[byte >> 4];
    text += DIGITS[byte & 15];
  }
  return text;
}

void packed_sfen_checks(UnitTester& tester) {
  const Section section(tester, "PackedSfen");
  // Pieces missing from both board and hands must still leave a record of full length, with fixed
  // contents. The texts carry no move number, since the record does not keep one.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w -",
       "59a451220cab44fc2ca744385e89f0488457223ca744385689f858468930bc7e"},
      {"lns1kgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w -",
       "59a451220cab44fc2ca744385e89f0480412e13925c2b14ac4c7324a8461bf7e"},
      {"lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGK4 w -",
       "59a451225825e2c72911bc1281447825c2734a846395888f659408436a6bbf7e"},
      {"lnsgk4/9/ppppppppp/9/9/9/PPPPPPPPP/9/LNSGK4 w GBRgbr",
       "5924120189804440229008af44784e8970ac12611925c2701e9ffbfca6d4da5a"},
  };
  bool passed = true;
  for (const auto& [sfen, bytes] : cases) {
    Line line(sfen);
    PackedSfen record;
    passed = passed && line.pos.to_packed_sfen(record) == PACKED_SFEN_BITS && hex(record) == bytes;
  }
  tester.test("handicapped sfen", passed);
}

void partial_key_checks(UnitTester& tester) {
  const Section section(tester, "PartialKey");
  Xorshift64Star random(RANDOM_SEED);
  // Room for 512 plies, more than the 245 played here.
  std::vector<StateInfo> records(512);
  bool passed = true;
  for (int game = 0; game < 1000; ++game) {
    play_random_game(random, records, 245, [&](Position& pos) {
      // Keys updated move by move are compared with keys computed afresh from the SFEN text. A
      // slip in do_move's updates shows up as a difference at the first position it affects.
      Position copy;
      StateInfo state{};
      (void)copy.set(pos.sfen(pos.game_ply), &state);
      const StateInfo& a = *pos.st;
      const StateInfo& b = *copy.st;
      const bool equal = a.material_key == b.material_key && a.pawn_key == b.pawn_key &&
                         a.minor_piece_key == b.minor_piece_key &&
                         a.non_pawn_key[BLACK] == b.non_pawn_key[BLACK] &&
                         a.non_pawn_key[WHITE] == b.non_pawn_key[WHITE] && a.board_key == b.board_key &&
                         a.hand_key == b.hand_key;
      // The outcome is gathered here across all games, so the result of play_random_game is not
      // used.
      passed = passed && equal;
      return equal;
    });
  }
  tester.test("partial hash key", passed);
}

void misc_checks(UnitTester& tester) {
  const Section section(tester, "misc");
  Line line(PAWN_ZONE);
  // Flipping turns the board by 180 degrees and swaps the colours, the side to move and the hands:
  // "b BP2p" becomes "w 2Pbp". The move number stays 21.
  tester.test("flip sfen", line.pos.flipped_sfen(line.pos.game_ply) ==
                               "lnsgk2nl/6gs1/p1pppp2p/6p2/1r7/1pP6/P1BPPPP1P/2G4R1/LNS1KGSNL w 2Pbp 21");
}

void perft_checks(UnitTester& tester) {
  const Section section(tester, "Perft");
  struct Tree {
    const char* name;
    std::string_view sfen;
    std::vector<uint64_t> counts;
  };
  // Entry d of counts is the number of move sequences of length d + 1, so 30 is the number of
  // first moves from the start position. The last entries make up nearly all of the running time.
  const Tree trees[] = {
      {"hirate", HIRATE, {30, 900, 25470, 719731, 19861490, 547581517}},
      {"matsuri", MATSURI, {207, 28684, 4809015, 516925165}},
  };
  for (const Tree& tree : trees) {
    const Section inner(tester, tree.name);
    Line line(tree.sfen);
    for (size_t d = 0; d < tree.counts.size(); ++d) {
      const int depth = static_cast<int>(d) + 1;
      const uint64_t nodes = line.pos.perft(depth);
      // The consistency test runs after the count because perft makes and unmakes moves on this
      // same position, which must come back intact.
      tester.test("depth " + std::to_string(depth) + " = " + std::to_string(tree.counts[d]),
                  nodes == tree.counts[d] && line.pos.pos_is_ok());
    }
  }
}

// Packs `pos`, unpacks the record into a new position and compares the two SFEN texts written with the
// same move number (the record keeps no ply).
bool packs_back(const Position& pos, int ply) {
  PackedSfen record;
  // A record of another length counts as a failure and is never unpacked.
  if (pos.to_packed_sfen(record) != PACKED_SFEN_BITS) return false;
  Position unpacked;
  StateInfo state{};
  if (unpacked.set_from_packed_sfen(record, &state) != PACKED_SFEN_OK) return false;
  return unpacked.sfen(ply) == pos.sfen(ply);
}

void random_player_checks(UnitTester& tester) {
  // The option sets the number of games; at zero the check leaves before it opens a section, so
  // nothing is reported.
  const int64_t games = tester.options()["random_player_loop"].int_value();
  if (games == 0) return;
  const Section section(tester, "GamesOfRandomPlayer");
  Xorshift64Star random(RANDOM_SEED);
  // Exactly as many records as the 512 plies allowed below; raise the two together.
  std::vector<StateInfo> records(512);
  for (int64_t game = 1; game <= games; ++game) {
    const bool passed = play_random_game(random, records, 512, [&](Position& pos) {
      bool ok = pos.pos_is_ok() && packs_back(pos, pos.game_ply);
      // The same with up to five pieces taken off the board array: their fillers take their place.
      Position thinned;
      StateInfo state{};
      PackedSfen record;
      // Packing and unpacking gives an independent copy, so pieces can be removed without
      // disturbing the game in progress.
      if (pos.to_packed_sfen(record) != PACKED_SFEN_BITS ||
          thinned.set_from_packed_sfen(record, &state) != PACKED_SFEN_OK) {
        return false;
      }
      int removed = 0;
      for (Square sq = SQ_11; sq < SQ_NB && removed < 5; ++sq) {
        const Piece pc = thinned.board[sq];
        // Kings stay on the board and do not count towards the five; empty squares are passed over
        // too.
        if (pc == NO_PIECE || type_of(pc) == KING) continue;
        // Only the array is changed. The bitboards and keys still include the piece, so this
        // position is fit for packing and writing as SFEN, not for generating or making moves.
        thinned.board[sq] = NO_PIECE;
        ++removed;
      }
      ok = ok && packs_back(thinned, pos.game_ply);
      return ok;
    });
    tester.test("game " + std::to_string(game), passed);
  }
}

}  // namespace

void bitboard_unit_test(UnitTester& tester) {
  const Section section(tester, "Bitboard");
  bool occupied = true;
  // Tests that each single-square board is not empty and that its lowest bit leads back to the
  // same square.
  for (Square sq = SQ_11; sq < SQ_NB; ++sq)
    occupied = occupied && SQUARE_BB[sq] && SQUARE_BB[sq].lsb() == sq;
  tester.test("sq occupied", occupied);

  // Byte reversal: square 1a is the lowest byte's bit 0; reversed it is the top byte of the upper half.
  bool reversed = SQUARE_BB[SQ_11].byte_reverse() == Bitboard(0, 1ULL << 56) &&
                  Bitboard(0x0123456789abcdefULL, 0x3ffffULL).byte_reverse() ==
                      Bitboard(0xffff030000000000ULL, 0xefcdab8967452301ULL);
  for (Square sq = SQ_11; sq < SQ_NB; ++sq) {
    reversed = reversed && SQUARE_BB[sq].byte_reverse().byte_reverse() == SQUARE_BB[sq];
  }
  tester.test("byte_reverse", reversed);

  // Nine squares to a file, with files 1 to 7 in the first word (63 bits) and files 8 and 9 in the
  // second. Rank 9 is bit 8 of each file, so the second word holds bits 8 and 17, which is
  // 0x20100.
  tester.test("RANK9_BB",
              RANK_BB[RANK_9].p[0] == 0x4020100804020100ULL && RANK_BB[RANK_9].p[1] == 0x20100ULL);

  // Attack counts from the centre square, indexed by the piece code without its colour bit; from
  // the centre both colours reach equally many squares. On a full board a slider stops at the
  // first square of each line, so 16 falls to 4, and 20, which includes four single steps, falls
  // to 8.
  static constexpr int EMPTY_COUNT[16] = {0, 1, 4, 2, 5, 16, 16, 6, 8, 6, 6, 6, 6, 20, 20, 6};
  static constexpr int FULL_COUNT[16] = {0, 1, 1, 2, 5, 4, 4, 6, 8, 6, 6, 6, 6, 8, 8, 6};
  bool counts = true;
  for (int code = 1; code < PIECE_NB; ++code) {
    // The colour bit alone, with no piece type, is not a piece.
    if (code == 16) continue;
    const Piece pc = static_cast<Piece>(code);
    for (const bool full : {false, true}) {
      const Bitboard attacks = effects_from(pc, SQ_55, full ? ALL_BB : ZERO_BB);
      const int expected = (full ? FULL_COUNT : EMPTY_COUNT)[code & 15];
      // Only a mismatch gets past this line; it is printed with its board and the loop goes on, so
      // one run shows every wrong piece.
      if (attacks.pop_count() == expected) continue;
      counts = false;
      std::cout << "Effect " << pc << "(" << PIECE_NAMES_JP[code] << ")"
                << (full ? " on SQ_55 in Bitboard(1) , pop_count = "
                         : " on SQ_55 in Bitboard(ZERO) , pop_count = ")
                << attacks.pop_count() << '\n'
                << attacks << '\n';
    }
  }
  tester.test("effects_from", counts);

  // A ray includes the blocking square, while between_bb leaves out both ends. With a blocker on
  // 7g the ray from 5e covers 6f and 7g, the same squares that lie between 5e and 8h.
  tester.test("rayEffect", ray_effect(SQ_55, DIR_DOWN_LEFT, SQUARE_BB[SQ_77]) == between_bb(SQ_55, SQ_88) &&
                               ray_effect(SQ_55, DIR_UP_RIGHT, SQUARE_BB[SQ_33]) == between_bb(SQ_55, SQ_22));

  // Unpacking two pairs of bitboards gathers the low and the high words; packing undoes it.
  const Bitboard256 a(Bitboard(1, 2), Bitboard(3, 4));
  const Bitboard256 b(Bitboard(5, 6), Bitboard(7, 8));
  Bitboard256 lo, hi, a2, b2;
  Bitboard256::unpack(a, b, lo, hi);
  Bitboard256::pack(lo, hi, a2, b2);
  tester.test("unpack", lo == Bitboard256(1, 3, 5, 7) && hi == Bitboard256(2, 4, 6, 8) && a2 == a && b2 == b);

  // The decrement borrows from a high word exactly where its low word is zero.
  Bitboard256 out_lo, out_hi;
  // Each lane is a 128-bit number split over the two arguments, low words first. Lane 0 is high 1,
  // low 0 and becomes high 0, low all ones; lane 1 is high 1, low 5 and just becomes high 1, low
  // 4.
  Bitboard256::decrement(Bitboard256(0, 5, 0, 1), Bitboard256(1, 1, 2, 0), out_lo, out_hi);
  tester.test("decrement(static function)",
              out_lo == Bitboard256(~0ULL, 4, ~0ULL, 0) && out_hi == Bitboard256(0, 1, 1, 0));
  // Here each half is a number of its own with the low word first: (0, 2) borrows and gives (~0,
  // 1), while (3, 0) gives (2, 0).
  tester.test("decrement(method)",
              Bitboard256(Bitboard(0, 2), Bitboard(3, 0)).decrement() == Bitboard256(~0ULL, 1, 2, 0));

  tester.test("pawn_attacks_bb<BLACK>", pawn_attacks_bb<BLACK>(RANK_BB[RANK_7]) == RANK_BB[RANK_6]);
  tester.test("pawn_attacks_bb<WHITE>", pawn_attacks_bb<WHITE>(RANK_BB[RANK_7]) == RANK_BB[RANK_8]);
  tester.test("attacks_bb<B_KNIGHT>", attacks_bb<B_KNIGHT>(SQ_77) == squares({SQ_65, SQ_85}));
  tester.test("attacks_bb<W_KNIGHT>", attacks_bb<W_KNIGHT>(SQ_77) == squares({SQ_69, SQ_89}));
  // The two pairs cover both words: 2b and 7g lie in the first, while 8g and 9i lie in the second,
  // so the search must carry on past an empty first word.
  tester.test("least_significant_square_bb",
              least_significant_square_bb(squares({SQ_22, SQ_77})) == SQUARE_BB[SQ_22] &&
                  least_significant_square_bb(squares({SQ_87, SQ_99})) == SQUARE_BB[SQ_87]);
}

void bitboard256_unit_test(UnitTester& tester) {
  const Section section(tester, "Bitboard256");
  const Bitboard a = squares({SQ_11, SQ_55, SQ_99});
  // 7i is the last square of the first word and 8a the first of the second, so the word boundary
  // is covered.
  const Bitboard b = squares({SQ_79, SQ_81, SQ_19});
  tester.test("toBitboard", Bitboard256(a, b).to_bitboard() == (a | b));
  // Each half is reversed in place; the halves do not change sides.
  tester.test("byte_reverse",
              Bitboard256(a, b).byte_reverse() == Bitboard256(a.byte_reverse(), b.byte_reverse()));
}

void position_unit_test(UnitTester& tester) {
  const Section section(tester, "Position");
  // The checks share nothing but the tester, as each builds its own positions, so one can be moved
  // or run alone.
  to_move_checks(tester);
  legality_checks(tester);
  attacks_checks(tester);
  repetition_checks(tester);
  entering_king_checks(tester);
  generator_checks(tester);
  exchange_checks(tester);
  null_move_checks(tester);
  packed_sfen_checks(tester);
  partial_key_checks(tester);
  misc_checks(tester);
  perft_checks(tester);
  random_player_checks(tester);
}

}  // namespace engine
