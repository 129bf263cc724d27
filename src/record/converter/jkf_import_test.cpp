/*
 * Checks the conversion of a JKF record into a `Kifu`, both on records built by hand and on games
 * that travel through KIF text and back. The round trips export a `Kifu`, write it as KIF, read
 * the text again and convert it, with the "tavum-data" header kept or erased. With the header the
 * tests expect full equality, node ids included; without it they compare `signature`, which holds
 * just what the text can carry. Further tests edit the exported JKF to see how the text and the
 * stored copy are reconciled, or damage the copy and expect a logged warning and the plain record.
 * A log capture must exist before the conversion runs, since it is what the warnings are read
 * from.
 */
#include "src/record/converter/jkf_import.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kifu_convert/kif_reader.hpp"
#include "kifu_convert/kif_writer.hpp"
#include "kifu_convert/text_encoding.hpp"
#include "src/record/converter/codec.hpp"
#include "src/record/converter/kif.hpp"
#include "src/record/converter/testing/random_kifu.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::converter::jkf {
namespace {
namespace jkf_import_test {

using kifu::GameEnd;
using kifu::GameEndReason;
using kifu::GameResult;
using kifu::Kifu;
using kifu::KifuTime;
using kifu::NodeId;
using kifu_convert::JsonKifuFormat;
using kifu_convert::MoveFormat;
using rules::Color;
using rules::Move;
using rules::Square;

// The parse result is dereferenced unchecked, so the text must name a real square in SFEN form,
// such as "7g".
Square jkf_sq(const char* text) {
  return *Square::from_sfen(text);
}

// Sets the time spent and leaves the remaining times unset.
KifuTime consumed(std::uint64_t ms) {
  KifuTime time;
  time.consumed = kifu::DurationMS(ms);
  return time;
}

// What the visible text holds of a record, in child order: actions, comments, move times.
std::string signature(const Kifu& kifu) {
  std::string out;
  // An explicit stack walks the tree depth first, so a deep record costs heap and not call stack.
  std::vector<std::pair<NodeId, int>> stack{{kifu.root_id(), 0}};
  while (!stack.empty()) {
    auto [id, depth] = stack.back();
    stack.pop_back();
    const kifu::KifuNode* node = kifu.node(id);
    // The depth becomes the indent, so the same moves hung under different parents give different
    // text: the root has no space, its children one.
    out += std::string(static_cast<std::size_t>(depth), ' ');
    if (node->last_action) out += fmt::format("{}", *node->last_action);
    if (auto comment = kifu.comment_of(id)) out += fmt::format(" [{}]", *comment);
    if (node->time.consumed) out += fmt::format(" {}ms", node->time.consumed->millis);
    out += '\n';
    // Children are pushed last to first because the stack hands back the latest entry first; the
    // output then follows the child order, which the branch tests rely on.
    for (std::size_t k = node->children.size(); k-- > 0;)
      stack.emplace_back(node->children[k], depth + 1);
  }
  return out;
}

// Decodes with the encoding the encoder really used: a file asked for as Shift_JIS is read as
// UTF-8 when `utf8_fallback` is set.
std::string decode_file(const EncodedKif& file, bool shift_jis) {
  auto text =
      kifu_convert::decode(file.bytes, shift_jis && !file.utf8_fallback ? kifu_convert::Encoding::ShiftJis
                                                                        : kifu_convert::Encoding::Utf8);
  EXPECT_TRUE(text.has_value());
  // EXPECT does not stop the function, so a failed decode goes on as empty text and the caller's
  // own checks still run.
  return text.value_or("");
}

// Runs the reader and then the conversion. The ASSERT macros need a function returning void, so an
// unreadable text is reported with EXPECT and handed back as an error for the caller to assert on.
std::expected<Kifu, JkfImportError> reopen(const std::string& text) {
  auto record = kifu_convert::read_kif_text(text);
  EXPECT_TRUE(record.has_value()) << text;
  if (!record) return std::unexpected(JkfImportError::tree_construction("unreadable"));
  return jkf_to_kifu(std::move(*record));
}

// Each of the 12 seeds is saved twice, as "kif" and as "kifu", and must come back equal down to
// what the text alone cannot show.
TEST(KifRoundTrip, RandomRecordsWithTavumDataComeBackEqual) {
  for (std::uint64_t seed = 0; seed < 12; ++seed) {
    const Kifu kifu = testing::random_kifu(seed, {.main_length = 30, .branches = 6, .branch_length = 5});
    auto text = export_kif(kifu);
    ASSERT_TRUE(text.has_value());
    for (const bool shift_jis : {true, false}) {
      tavum::log::ScopedLogCapture capture;
      auto back = reopen(decode_file(encode_kif_for_file(*text, shift_jis ? "kif" : "kifu"), shift_jis));
      ASSERT_TRUE(back.has_value()) << back.error().debug();
      EXPECT_EQ(*back, kifu) << "seed " << seed << "\n" << *text;
      // Makes sure that the stored copy was accepted and the result did not come from the plain
      // conversion.
      EXPECT_FALSE(capture.contains(tavum::log::Level::Warn, "tavum-data ignored")) << seed;
    }
  }
}

// The records are generated with `visible_only`, because anything the text does not hold would be
// lost once the copy is erased.
TEST(KifRoundTrip, RandomRecordsWithoutTavumDataKeepWhatTheTextHolds) {
  for (std::uint64_t seed = 100; seed < 112; ++seed) {
    const Kifu kifu = testing::random_kifu(
        seed, {.main_length = 30, .branches = 6, .branch_length = 5, .visible_only = true});
    auto record = kifu_to_jkf(kifu);
    ASSERT_TRUE(record.has_value());
    // Must happen before the text is written; otherwise the header would carry the copy along and
    // the plain conversion would go untested.
    record->header.erase("tavum-data");
    const std::string text = kifu_convert::jkf_to_kif(*record);
    for (const bool shift_jis : {true, false}) {
      // An upper-case extension must give Shift_JIS just as "kif" does, and a missing extension
      // must give UTF-8, or the decoding here would not match.
      auto back = reopen(decode_file(
          encode_kif_for_file(text, shift_jis ? "KIF" : std::optional<std::string_view>{}), shift_jis));
      ASSERT_TRUE(back.has_value()) << back.error().debug();
      // Node ids are part of the stored copy, so without it the records are compared by
      // `signature`, and the header data and start position separately.
      EXPECT_EQ(signature(*back), signature(kifu)) << "seed " << seed << "\n" << text;
      EXPECT_EQ(back->game_info(), kifu.game_info());
      EXPECT_EQ(back->start_position().sfen, kifu.start_position().sfen);
    }
  }
}

// The even game without a handicap comes back with the handicap Hirate (taken from the start
// position), so the records below name it from the start.
Kifu even_game() {
  Kifu kifu{BoardSfen()};
  kifu::GameInfo info;
  info.handicap = kifu::Handicap::Hirate;
  kifu.set_game_info(info);
  return kifu;
}

// The first reply is the main line and the other three are variations, one of which has a
// variation of its own. The files 3, 8, 1, 5 are in no sorted order, so a reader or writer that
// sorted them would be noticed.
TEST(KifRoundTrip, BranchOrderSurvivesWithAndWithoutTavumData) {
  Kifu kifu = even_game();
  auto b1 = *kifu.add_action(kifu.root_id(), Move::normal(jkf_sq("7g"), jkf_sq("7f"), false), KifuTime{});
  std::vector<NodeId> children;
  for (const char* from : {"3c", "8c", "1c", "5c"}) {
    // `from_file_rank` counts from zero: for "3c" the file is '3' - '1' = 2 and the rank index 3
    // stands for d, which makes the move 3c to 3d.
    Square to = *Square::from_file_rank(static_cast<std::uint8_t>(from[0] - '1'), 3);
    children.push_back(*kifu.add_action(b1, Move::normal(jkf_sq(from), to, false), KifuTime{}));
  }
  (void)kifu.add_action(children[1], Move::normal(jkf_sq("2g"), jkf_sq("2f"), false), KifuTime{});
  (void)kifu.add_action(children[1], Move::normal(jkf_sq("6g"), jkf_sq("6f"), false), KifuTime{});
  auto text = export_kif(kifu);
  ASSERT_TRUE(text.has_value());
  auto with = reopen(*text);
  ASSERT_TRUE(with.has_value());
  // The ids can be compared directly here because the stored copy brings them back.
  EXPECT_EQ(with->node(b1)->children, children);
  EXPECT_EQ(*with, kifu);
  auto record = *kifu_to_jkf(kifu);
  if (auto data = record.header.find("tavum-data"); data != record.header.end()) record.header.erase(data);
  auto without = reopen(kifu_convert::jkf_to_kif(record));
  ASSERT_TRUE(without.has_value());
  EXPECT_EQ(signature(*without), signature(kifu));
}

// Two variations may open with the same move (a problem's author shows one defence twice, each
// continued differently): each keeps its own node, its comment and its line when the record reopens.
TEST(KifRoundTrip, SiblingVariationsThatOpenWithTheSameMoveStayApart) {
  Kifu kifu = even_game();
  auto b1 = *kifu.add_action(kifu.root_id(), Move::normal(jkf_sq("7g"), jkf_sq("7f"), false), KifuTime{});
  (void)kifu.add_action(b1, Move::normal(jkf_sq("8c"), jkf_sq("8d"), false), KifuTime{});
  const Move same = Move::normal(jkf_sq("3c"), jkf_sq("3d"), false);
  auto first = *kifu.add_action(b1, same, KifuTime{});
  // Adding an equal move under the same parent makes a second node with its own id, which is why
  // three children of `b1` are expected below.
  auto second = *kifu.add_action(b1, same, KifuTime{});
  (void)kifu.set_comment(first, "one");
  (void)kifu.set_comment(second, "two");
  (void)kifu.add_action(first, Move::normal(jkf_sq("2g"), jkf_sq("2f"), false), KifuTime{});
  (void)kifu.add_action(second, Move::normal(jkf_sq("6g"), jkf_sq("6f"), false), KifuTime{});
  auto text = export_kif(kifu);
  ASSERT_TRUE(text.has_value());
  auto back = reopen(*text);
  ASSERT_TRUE(back.has_value()) << back.error().debug();
  EXPECT_EQ(back->node(b1)->children.size(), 3U);
  // Full equality also shows that each comment and each continuation stayed with its own twin and
  // was not swapped or merged.
  EXPECT_EQ(*back, kifu);
}

// A small record with an analysis, remaining times and a game end, and its JKF.
struct JkfImportFixture {
  Kifu kifu = even_game();
  // In the exported record `moves[0]` is the start entry, so these four nodes stand at `moves[1]`
  // to `moves[4]`; the tests edit the entries by those indexes.
  NodeId b1, w1, b2, end;
  JkfImportFixture() {
    // The times are not whole seconds, so a test can tell a time restored from the copy from one
    // read out of the text. The remaining time is held by the copy alone.
    KifuTime first = consumed(1'500);
    first.black_remaining = kifu::DurationMS(598'500);
    b1 = *kifu.add_action(kifu.root_id(), Move::normal(jkf_sq("7g"), jkf_sq("7f"), false), first);
    w1 = *kifu.add_action(b1, Move::normal(jkf_sq("3c"), jkf_sq("3d"), false), consumed(2'250));
    b2 = *kifu.add_action(w1, Move::normal(jkf_sq("2g"), jkf_sq("2f"), false), consumed(999));
    // Black has just moved and White is to move, so a resignation at this place would also be a
    // win for Black.
    end = *kifu.add_action(b2, GameEnd{GameResult::win(Color::Black), GameEndReason::ForfeitWin}, KifuTime{});
    usi_protocol::SearchInfo info;
    info.depth = 12;
    (void)kifu.set_review_analysis(w1, "engine", info);
    (void)kifu.set_comment(kifu.root_id(), "root");
    kifu::GameRules rules;
    rules.impasse_rule = kifu::ImpasseRule::Points27;
    kifu.set_game_rules(rules);
  }
  // Exports anew on each call, so a test that adds nodes to `kifu` must do so first, and may then
  // edit its record without touching another. A failed export gives an empty record.
  JsonKifuFormat jkf() const {
    JsonKifuFormat record;
    if (auto exported = kifu_to_jkf(kifu)) record = std::move(*exported);
    return record;
  }
};

// The text names a winner but has no exact word for this ending. As long as the winner in the text
// agrees with the stored one, the stored reason is kept.
TEST(TavumData, ForfeitWinMatchesAResignationWonByTheSameSide) {
  JkfImportFixture f;
  JsonKifuFormat record = f.jkf();
  ASSERT_EQ(record.moves[4].special, kifu_convert::Special::WhiteIllegalAction);
  record.moves[4].special = kifu_convert::Special::Toryo;  // White to move resigns: Black wins
  auto back = jkf_to_kifu(record);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, f.kifu);
  EXPECT_EQ(std::get<GameEnd>(*back->node(f.end)->last_action).reason, GameEndReason::ForfeitWin);
}

TEST(TavumData, MoveTimesKeepMillisecondsWhileTheSecondsAgree) {
  JkfImportFixture f;
  JsonKifuFormat record = f.jkf();
  // The stored 2,250 ms stand as 2 s in the text. With 7 s the two disagree, so the text wins and
  // the node gets 7,000 ms.
  record.moves[2].time->now.s = 7;  // hand-edited from 2 s
  record.moves[3].time.reset();     // no time in the text: the stored one stays
  auto back = jkf_to_kifu(record);
  ASSERT_TRUE(back.has_value());
  // The seconds of this move were not touched, so the whole stored time stays, with its 1,500 ms
  // and Black's remaining time.
  EXPECT_EQ(back->node(f.b1)->time, f.kifu.node(f.b1)->time);
  EXPECT_EQ(back->node(f.w1)->time.consumed, kifu::DurationMS(7'000));
  EXPECT_EQ(back->node(f.b2)->time.consumed, kifu::DurationMS(999));
}

TEST(TavumData, ReconcilesHandEditsOfTheText) {
  {  // A move added in the text becomes a new node without analysis.
    JkfImportFixture f;
    JsonKifuFormat record = f.jkf();
    MoveFormat added;
    added.move = kifu_convert::MoveMoveFormat{.color = kifu_convert::JkfColor::White,
                                              .from = kifu_convert::PlaceFormat{8, 3},
                                              .to = kifu_convert::PlaceFormat{8, 4},
                                              .piece = kifu_convert::Kind::Fu};
    // A fork list that is present but empty must count as no variations.
    record.moves[3].forks = std::vector<std::vector<MoveFormat>>{};
    record.moves.insert(record.moves.begin() + 4, added);  // before the game end
    auto back = jkf_to_kifu(record);
    ASSERT_TRUE(back.has_value());
    const auto& children = back->node(f.b2)->children;
    ASSERT_EQ(children.size(), 1U);
    // Nodes are matched by their place in the tree and their action: the added move stands where
    // the old game end stood, but is a different action and so gets a fresh id.
    EXPECT_NE(children[0], f.end);
    EXPECT_FALSE(back->node_analyses().contains(children[0]));
    // The nodes before the edit still match, so they keep their stored analyses.
    EXPECT_TRUE(back->node_analyses().contains(f.w1));
    EXPECT_EQ(back->node(f.end), nullptr);  // the old game end stood at another place
  }
  {  // Variations: one removed, the others reordered.
    JkfImportFixture f;
    auto alt_b = *f.kifu.add_action(f.b1, Move::normal(jkf_sq("8c"), jkf_sq("8d"), false), KifuTime{});
    auto alt_c = *f.kifu.add_action(f.b1, Move::normal(jkf_sq("1c"), jkf_sq("1d"), false), KifuTime{});
    auto alt_d = *f.kifu.add_action(f.b1, Move::normal(jkf_sq("9c"), jkf_sq("9d"), false), KifuTime{});
    JsonKifuFormat record = f.jkf();
    auto& forks = *record.moves[2].forks;
    ASSERT_EQ(forks.size(), 3U);
    std::swap(forks[0], forks[2]);   // D, C, B
    forks.erase(forks.begin() + 1);  // D, B
    auto back = jkf_to_kifu(record);
    ASSERT_TRUE(back.has_value());
    // The main line move stays first and the variations follow in the order of the text, each
    // under its stored id.
    EXPECT_EQ(back->node(f.b1)->children, (std::vector<NodeId>{f.w1, alt_d, alt_b}));
    // A variation missing from the text is dropped although the copy still holds it.
    EXPECT_EQ(back->node(alt_c), nullptr);
  }
  {  // A root comment removed from the text is removed.
    JkfImportFixture f;
    JsonKifuFormat record = f.jkf();
    record.moves[0].comments.reset();
    auto back = jkf_to_kifu(record);
    ASSERT_TRUE(back.has_value());
    // A missing comment counts as deleted, unlike a missing move time, which leaves the stored one
    // in place.
    EXPECT_FALSE(back->comment_of(back->root_id()).has_value());
    // The same root id shows that the copy was used; a plain conversion would have made a new one.
    EXPECT_EQ(back->root_id(), f.kifu.root_id());
  }
}

TEST(TavumData, TamperedPayloadsAreIgnoredAndThePlainRecordStands) {
  JkfImportFixture f;
  const std::string good = f.jkf().header.at("tavum-data");
  // Wraps a JSON text just as the export does (version, semicolon, base64 of raw deflate), so a
  // case built with it gets past the outer layers and fails at the JSON.
  const auto packed = [](std::string_view json) { return "1;" + base64_encode(*deflate_raw(json)); };
  const std::string json = f.kifu.serialize();
  // A well-formed copy of another game: it decodes completely and is refused just because its
  // start position differs from that of the text.
  Kifu other_start{*BoardSfen::create(std::string(*start_sfen(kifu::Handicap::DroppedKA)))};
  struct Case {
    std::string value;
    std::string warning;
  };
  const std::string prefix = "tavum-data ignored: DataDeserializationFailed { message: \"";
  // The cases follow the stages of decoding: version, separator, base64, inflating, JSON, start
  // position. The version is compared untrimmed, hence the two spaces in the second message. The
  // halved payload is cut to a multiple of four characters, so that base64 still decodes and
  // inflating is what fails: 204 characters give 204 / 2 / 4 * 4 = 100.
  const std::vector<Case> cases = {
      {"2" + good.substr(1), prefix + "Unsupported tavum-data version: 2\" } (metadata will be lost)"},
      {" " + good, prefix + "Unsupported tavum-data version:  1\" } (metadata will be lost)"},
      {good.substr(2),
       prefix + "Invalid tavum-data format: expected 'version;data'\" } (metadata will be lost)"},
      {good.substr(0, 10) + "\n" + good.substr(10), prefix + "Failed to decode base64: "},
      {good + ";x", prefix + "Failed to decode base64: "},
      {"1;" + base64_encode("not deflate"), prefix + "Failed to decompress data: "},
      {"1;" + good.substr(2, (good.size() - 2) / 2 / 4 * 4), prefix + "Failed to decompress data: "},
      {packed("{\"start\":1}"), prefix + "Failed to deserialize Kifu from JSON: "},
      {packed(json + " x"), prefix + "Failed to deserialize Kifu from JSON: "},
      {*tavum_data_value(other_start),
       "tavum-data ignored: initial position mismatch (metadata will be lost)"},
  };
  JsonKifuFormat plain_record = f.jkf();
  plain_record.header.erase("tavum-data");
  // The yardstick for the cases below: the same record converted with no copy at all.
  const Kifu plain = *jkf_to_kifu(plain_record);
  for (const Case& c : cases) {
    JsonKifuFormat record = f.jkf();
    record.header["tavum-data"] = c.value;
    tavum::log::ScopedLogCapture capture;
    auto back = jkf_to_kifu(record);
    ASSERT_TRUE(back.has_value()) << c.warning;
    // Gathers the logged messages to show them if the expected warning is absent.
    std::string logged;
    for (const auto& r : capture.records())
      logged += r.message + "\n";
    EXPECT_TRUE(capture.contains(tavum::log::Level::Warn, c.warning)) << c.warning << "\n" << logged;
    EXPECT_EQ(signature(*back), signature(plain));
    EXPECT_EQ(back->game_info(), plain.game_info());
    // Nothing of a refused copy may leak into the result, not even when it was refused at the last
    // stage.
    EXPECT_TRUE(back->node_analyses().empty());
  }
  {  // A hand-edited move that is illegal where it stands cannot be reconciled; the file still opens.
    JsonKifuFormat record = f.jkf();
    record.moves[3].move->from = kifu_convert::PlaceFormat{2, 9};  // a knight cannot go 29 → 26
    record.moves[3].move->to = kifu_convert::PlaceFormat{2, 6};
    tavum::log::ScopedLogCapture capture;
    auto back = jkf_to_kifu(record);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(capture.contains(
        tavum::log::Level::Warn,
        "tavum-data ignored: TreeConstruction { reason: \"Failed to add node during sync: "));
    const auto& line = back->mainline_ids();
    // The line holds the root, two moves and the game end made from the illegal third move; the
    // record's own game end after it is not taken.
    ASSERT_EQ(line.size(), 4U);
    EXPECT_EQ(std::get<GameEnd>(*back->node(line[3])->last_action).reason, GameEndReason::IllegalMove);
  }
}

TEST(JkfToKifu, PlainConversionCases) {
  const auto entry = [](kifu_convert::JkfColor color, std::optional<kifu_convert::PlaceFormat> from,
                        kifu_convert::PlaceFormat to, kifu_convert::Kind piece) {
    MoveFormat e;
    e.move = kifu_convert::MoveMoveFormat{.color = color, .from = from, .to = to, .piece = piece};
    return e;
  };
  using kifu_convert::JkfColor;
  using kifu_convert::Kind;
  {  // An illegal third move ends the line with a game end; its variations are still added.
    JsonKifuFormat record;
    // The start entry's comments belong to the root, and its several lines are joined with a
    // newline.
    record.moves.emplace_back().comments = std::vector<std::string>{"a", "b"};
    record.moves.push_back(entry(JkfColor::Black, kifu_convert::PlaceFormat{7, 7}, {7, 6}, Kind::Fu));
    record.moves.push_back(entry(JkfColor::White, kifu_convert::PlaceFormat{3, 3}, {3, 4}, Kind::Fu));
    record.moves.push_back(entry(JkfColor::Black, kifu_convert::PlaceFormat{2, 9}, {2, 6}, Kind::Ke));
    record.moves.back().forks = std::vector<std::vector<MoveFormat>>{
        {entry(JkfColor::Black, kifu_convert::PlaceFormat{2, 7}, {2, 6}, Kind::Fu)}};
    record.moves.push_back(entry(JkfColor::White, kifu_convert::PlaceFormat{8, 3}, {8, 4}, Kind::Fu));
    MoveFormat matta;
    matta.special = kifu_convert::Special::Matta;
    // Put between the first and the second move. The conversion passes over it, so the moves after
    // it still join the same line.
    record.moves.insert(record.moves.begin() + 2, matta);
    auto kifu = jkf_to_kifu(record);
    ASSERT_TRUE(kifu.has_value()) << kifu.error().debug();
    EXPECT_EQ(kifu->comment_of(kifu->root_id()), std::optional<std::string_view>("a\nb"));
    const auto line = kifu->mainline_ids();
    ASSERT_EQ(line.size(), 4U);
    // Black made the illegal move, so White wins. The move written after it is not read, which
    // keeps the line at four nodes.
    EXPECT_EQ(*kifu->node(line[3])->last_action,
              kifu::KifuAction(GameEnd{GameResult::win(Color::White), GameEndReason::IllegalMove}));
    // The foul's game end and the variation 27 to 26 both hang under the second move, since a
    // variation replaces the illegal move and does not follow it.
    EXPECT_EQ(kifu->node(line[2])->children.size(), 2U);
  }
  {  // After a game end the line stops, with a warning: a second game end and a move are not read.
    for (const bool second_is_move : {false, true}) {
      JsonKifuFormat record;
      record.moves.emplace_back();
      record.moves.push_back(entry(JkfColor::Black, kifu_convert::PlaceFormat{7, 7}, {7, 6}, Kind::Fu));
      // White is to move after Black's first move, so this resignation is a win for Black.
      record.moves.emplace_back().special = kifu_convert::Special::Toryo;
      if (second_is_move) {
        record.moves.push_back(entry(JkfColor::White, kifu_convert::PlaceFormat{3, 3}, {3, 4}, Kind::Fu));
      } else {
        record.moves.emplace_back().special = kifu_convert::Special::Chudan;
      }
      // Variations of an entry that is not read are dropped with it, in contrast to those of an
      // illegal move.
      record.moves.back().forks = std::vector<std::vector<MoveFormat>>{
          {entry(JkfColor::White, kifu_convert::PlaceFormat{8, 3}, {8, 4}, Kind::Fu)}};
      tavum::log::ScopedLogCapture capture;
      auto kifu = jkf_to_kifu(record);
      ASSERT_TRUE(kifu.has_value()) << kifu.error().debug();
      const auto line = kifu->mainline_ids();
      ASSERT_EQ(line.size(), 3U);
      EXPECT_EQ(*kifu->node(line[2])->last_action,
                kifu::KifuAction(GameEnd{GameResult::win(Color::Black), GameEndReason::Resign}));
      EXPECT_TRUE(kifu->node(line[2])->children.empty());
      EXPECT_TRUE(
          capture.contains(tavum::log::Level::Warn,
                           "the game ended at move 2; the entries after it on that line were not read"));
    }
  }
  {  // Coordinates out of range fail.
    JsonKifuFormat record;
    record.moves.emplace_back();
    // Files and ranks run from 1 to 9. A square off the board fails the whole import, whereas an
    // illegal move on real squares just ends its line.
    record.moves.push_back(entry(JkfColor::Black, kifu_convert::PlaceFormat{7, 7}, {0, 10}, Kind::Fu));
    auto kifu = jkf_to_kifu(record);
    ASSERT_FALSE(kifu.has_value());
    EXPECT_EQ(kifu.error().debug(), "InvalidCoordinate { x: 0, y: 10 }");
  }
  {  // OTHER without data fails; with data its SFEN is built.
    JsonKifuFormat record;
    record.moves.emplace_back();
    record.initial = kifu_convert::Initial{kifu_convert::Preset::Other, std::nullopt};
    EXPECT_EQ(jkf_to_kifu(record).error().debug(),
              "TreeConstruction { reason: \"PresetOther requires data field\" }");
    kifu_convert::StateFormat state;
    state.color = JkfColor::White;
    // The board is indexed by file and then rank, both from zero: [4][0] is 5a and [4][8] is 5i.
    state.board[4][0] = {JkfColor::White, Kind::Ou};
    state.board[4][8] = {JkfColor::Black, Kind::Ou};
    // A kind without a colour counts as an empty square, so no rook stands in the top row of the
    // SFEN below.
    state.board[0][0] = {std::nullopt, Kind::Hi};
    // The first hand is Black's, hence the capitals in "R2P"; the "w" before it comes from
    // `state.color`.
    state.hands[0] = kifu_convert::Hand{.fu = 2, .hi = 1};
    record.initial->data = state;
    auto kifu = jkf_to_kifu(record);
    ASSERT_TRUE(kifu.has_value());
    EXPECT_EQ(kifu->start_position().sfen.text(), "4k4/9/9/9/9/9/9/9/4K4 w R2P 1");
  }
  {  // A diagram is checked as a record's start: problem diagrams pass, what the rules cannot play fails.
    const auto with_kings = [] {
      kifu_convert::StateFormat state;
      state.board[4][0] = {JkfColor::White, Kind::Ou};
      state.board[4][8] = {JkfColor::Black, Kind::Ou};
      return state;
    };
    struct DiagramCase {
      std::string_view name;
      kifu_convert::StateFormat state;
      // The whole SFEN for a diagram that must pass, or the name of the error for one that must
      // fail.
      std::string_view sfen_or_error;
    };
    std::vector<DiagramCase> cases;
    {
      auto state = with_kings();
      // The square 1a, the last one in the first row of the SFEN.
      state.board[0][0] = {JkfColor::Black, Kind::Fu};  // a pawn that can never move
      state.board[1][4] = {JkfColor::Black, Kind::Fu};
      state.board[1][5] = {JkfColor::Black, Kind::Fu};  // two pawns on file 2
      cases.push_back({"problem diagram", state, "4k3P/9/9/9/7P1/7P1/9/9/4K4 b - 1"});
    }
    {
      auto state = with_kings();
      // A set has 18 pawns, so this one hand already holds too many.
      state.hands[1].fu = 19;
      cases.push_back({"nineteen pawns in hand", state, "IllegalHandCount"});
    }
    {
      auto state = with_kings();
      // Neither hand exceeds the four golds of a set; it is the sum, 3 + 2 = 5, that is refused,
      // and as a board error rather than a hand error.
      state.hands[0].ki = 3;
      state.hands[1].ki = 2;
      cases.push_back({"five golds", state, "IllegalBoardState"});
    }
    {
      auto state = with_kings();
      state.board[3][8] = {JkfColor::Black, Kind::Ou};
      cases.push_back({"two black kings", state, "IllegalBoardState"});
    }
    {
      auto state = with_kings();
      // The rook stands on 5b, next to the king on 5a.
      state.board[4][1] = {JkfColor::Black, Kind::Hi};  // White's king attacked with Black to move
      cases.push_back({"the side that has moved in check", state, "IllegalBoardState"});
    }
    for (const DiagramCase& c : cases) {
      SCOPED_TRACE(c.name);
      JsonKifuFormat record;
      record.moves.emplace_back();
      record.initial = kifu_convert::Initial{kifu_convert::Preset::Other, c.state};
      auto kifu = jkf_to_kifu(record);
      if (kifu) {
        // A diagram that wrongly passed would fail here too, since its SFEN cannot equal the name
        // of an error.
        EXPECT_EQ(kifu->start_position().sfen.text(), c.sfen_or_error);
      } else {
        EXPECT_EQ(kifu.error().debug(), fmt::format("TreeConstruction {{ reason: \"Failed to create BoardSfen "
                                                    "from StateFormat: {}\" }}",
                                                    c.sfen_or_error));
      }
    }
  }
  {  // KACHI is a win of the side to move; the preset KA starts with White to move.
    JsonKifuFormat record;
    record.moves.emplace_back();
    record.initial = kifu_convert::Initial{kifu_convert::Preset::Ka, std::nullopt};
    // The entry comes directly after the start, where White is to move, so the declared win goes
    // to White.
    record.moves.emplace_back().special = kifu_convert::Special::Kachi;
    auto kifu = jkf_to_kifu(record);
    ASSERT_TRUE(kifu.has_value());
    EXPECT_EQ(kifu->start_position().sfen.text(),
              "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
    EXPECT_EQ(*kifu->node(kifu->mainline_ids()[1])->last_action,
              kifu::KifuAction(GameEnd{GameResult::win(Color::White), GameEndReason::DeclarationWin}));
  }
}

TEST(JkfToKifu, GameInfoFromHeader) {
  const std::unordered_map<std::string, std::string> header = {
      {"先手", "A"}, {"後手", "B"}, {"手合割", "香落ち"}, {"棋戦", "X"}, {"tavum-data", "1;"}};
  kifu::GameInfo info = game_info_from_header(header, std::nullopt);
  EXPECT_EQ(info.black_player, "A");
  EXPECT_EQ(info.white_player, "B");
  EXPECT_EQ(info.handicap, kifu::Handicap::DroppedKY);
  // Headers with a field of their own are not repeated among the others, and neither is the stored
  // copy, which would otherwise show up as game information.
  EXPECT_EQ(info.others, (std::unordered_map<std::string, std::string>{{"棋戦", "X"}}));
  const kifu_convert::Initial ka{kifu_convert::Preset::Ka, std::nullopt};
  const kifu_convert::Initial other{kifu_convert::Preset::Other, std::nullopt};
  // The trailing space keeps this from being an exact handicap name, so the preset decides.
  EXPECT_EQ(game_info_from_header({{"手合割", "平手 "}}, ka).handicap, kifu::Handicap::DroppedKA);
  // The preset OTHER by itself names no handicap; the header has to say so, as in the next check.
  EXPECT_EQ(game_info_from_header({}, other).handicap, std::nullopt);
  EXPECT_EQ(game_info_from_header({{"手合割", "その他"}}, other).handicap, kifu::Handicap::Other);
}

}  // namespace jkf_import_test
}  // namespace
}  // namespace tavum::shogi::converter::jkf

namespace tavum::shogi::converter::jkf {
namespace {
namespace jkf_import_test {

// Each variation holds the next one: the forks nest as deep as the record is long. Export, the
// writer, the reader and the conversion all walk it without recursion.
TEST(KifRoundTrip, DeeplyNestedVariations) {
  // Both rooks step aside and back, so the position repeats after four moves and the cycle stays
  // legal for as long as the loop runs.
  constexpr std::array<std::string_view, 4> kShuffle = {"2h3h", "8b7b", "3h2h", "7b8b"};
  Kifu kifu = even_game();
  NodeId parent = kifu.root_id();
  // Kept in step with `parent`: it advances by `next` at the end of each round, so the legal moves
  // are those of the node being extended.
  Position position = Position::from_board_sfen(kifu.start_position().sfen);
  for (std::size_t i = 0; i < 250; ++i) {
    const Move next = *Move::from_usi(kShuffle[i % 4]);
    // The variable shares its name with the namespace; `rules::` below still means the namespace,
    // because lookup before `::` ignores variables.
    rules::Position rules = position.rules_position();
    std::optional<Move> other;
    // Takes the first legal move that differs from the shuffle move, so the two children of a node
    // are distinct.
    for (const Move& move : rules::legal_moves(rules)) {
      if (move != next) {
        other = move;
        break;
      }
    }
    ASSERT_TRUE(other.has_value());
    (void)kifu.add_action(parent, *other, KifuTime{});
    // Added after `other`, so `next` is the variation and not the main line. The following round
    // continues from it, which puts each fork inside the one before: 250 levels and 501 nodes with
    // the root.
    parent = *kifu.add_action(parent, next, KifuTime{});
    (void)position.make_action(next);
  }
  auto text = export_kif(kifu);
  ASSERT_TRUE(text.has_value());
  auto back = reopen(*text);
  ASSERT_TRUE(back.has_value()) << back.error().debug();
  EXPECT_EQ(*back, kifu);
}

}  // namespace jkf_import_test
}  // namespace
}  // namespace tavum::shogi::converter::jkf
