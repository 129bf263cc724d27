/*
 * Pins the KIF text that jkf_to_kif writes for records built by hand, down to column padding and
 * line order. The builders make move and game-end entries, writer_record_with sets an empty start
 * entry ahead of them, and moves_text drops the header so that a test can look at the move table
 * alone. Tables of cases cover hands, times, move texts, game ends and header lines. Two of the
 * tests also pass the text to read_kif_text and check the record that comes back.
 */
#include "kifu_convert/kif_writer.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kifu_convert/kif_reader.hpp"

namespace kifu_convert {
namespace {
namespace kif_writer_test {

// The writer puts out this line even for a record without moves, so it marks the border between
// the header and the move lines.
constexpr std::string_view kTableHeading = "手数----指手---------消費時間--\n";

// The writer does not read `color`: it works out the side from the ply and the start position.
// Tests can therefore repeat one Black move as filler without changing a result.
MoveFormat move_entry(JkfColor color, std::optional<PlaceFormat> from, PlaceFormat to, Kind piece,
                      std::optional<Time> time = std::nullopt, bool same = false, bool promote = false) {
  MoveFormat entry;
  entry.move = MoveMoveFormat{.color = color, .from = from, .to = to, .piece = piece};
  // Promotion is recorded just for a move from a square, so a drop leaves it unset; the writer
  // takes an unset `promote` or `same` as false.
  if (from) entry.move->promote = promote;
  if (same) entry.move->same = true;
  entry.time = time;
  return entry;
}

// The hours stay unset, which the writer prints as 00 in the total: seconds(10, 11) becomes "(
// 0:10/00:00:11)".
Time seconds(std::uint8_t now, std::uint8_t total) {
  return Time{TimeFormat{std::nullopt, 0, now}, TimeFormat{std::nullopt, 0, total}};
}

MoveFormat special_entry(Special special, std::optional<Time> time = std::nullopt) {
  MoveFormat entry;
  entry.special = special;
  entry.time = time;
  return entry;
}

JsonKifuFormat writer_record_with(std::vector<MoveFormat> moves) {
  JsonKifuFormat record;
  // jkf_to_kif takes the first entry as the start position, writes just its comments and numbers
  // from the second. Without this empty entry the first move would be missing from the text.
  record.moves.emplace_back();
  for (MoveFormat& entry : moves)
    record.moves.push_back(std::move(entry));
  return record;
}

// The text after the table heading.
std::string moves_text(const JsonKifuFormat& record) {
  const std::string text = jkf_to_kif(record);
  const std::size_t at = text.find(kTableHeading);
  EXPECT_NE(at, std::string::npos) << text;
  return text.substr(at + kTableHeading.size());
}

// A full-width character counts as two columns and the time starts after 13. "７六歩(77)" is 4 + 2 +
// 4 = 10 wide and gets 3 spaces, "５五角打" is 8 wide and gets 5, "投了" is 4 wide and gets 9. The game
// end stands at ply 4, an even ply with White to move, so Black made the last of the 3 moves and
// wins.
TEST(KifWriter, ShortGameIsWrittenByteForByte) {
  JsonKifuFormat record = writer_record_with({
      move_entry(JkfColor::Black, PlaceFormat{7, 7}, {7, 6}, Kind::Fu, seconds(1, 1)),
      move_entry(JkfColor::White, PlaceFormat{2, 3}, {7, 6}, Kind::Fu, seconds(2, 2), true),
      move_entry(JkfColor::Black, std::nullopt, {5, 5}, Kind::Ka, seconds(10, 11)),
      special_entry(Special::Toryo, seconds(3, 5)),
  });
  record.header["先手"] = "A";
  record.initial = Initial{Preset::Hirate, std::nullopt};
  EXPECT_EQ(jkf_to_kif(record),
            "手合割：平手\n"
            "先手：A\n"
            "手数----指手---------消費時間--\n"
            "   1 ７六歩(77)   ( 0:01/00:00:01)\n"
            "   2 同　歩(23)   ( 0:02/00:00:02)\n"
            "   3 ５五角打     ( 0:10/00:00:11)\n"
            "   4 投了         ( 0:03/00:00:05)\n"
            "まで3手で先手の勝ち\n");
}

// Start comments go straight below the heading. A text that begins with "&" gets no "*" in front,
// and an empty comment still takes a line of its own. With no start position and no header there
// is no "手合割" line.
TEST(KifWriter, OnlyTheStartEntry) {
  JsonKifuFormat record;
  record.moves.emplace_back().comments = std::vector<std::string>{"opening note", "&bookmark", ""};
  EXPECT_EQ(jkf_to_kif(record), "手数----指手---------消費時間--\n*opening note\n&bookmark\n*\n");
}

TEST(KifWriter, ExplicitPositionDiagramAndHands) {
  StateFormat state;
  state.color = JkfColor::White;
  // The board is indexed by file − 1, then rank − 1, while the diagram prints file 9 first. So
  // board[0][0] is the top right corner, board[8][8] the bottom left, and board[4][0] the top of
  // the middle file.
  state.board[4][0] = Piece{JkfColor::White, Kind::Ou};
  state.board[4][8] = Piece{JkfColor::Black, Kind::Ou};
  state.board[0][0] = Piece{JkfColor::White, Kind::Ny};
  state.board[8][8] = Piece{std::nullopt, Kind::Hi};  // a kind without a colour is an empty square
  state.hands[0].hi = 1;
  state.hands[0].fu = 3;
  JsonKifuFormat record;
  record.moves.emplace_back();
  // The explicit position wins over the preset beside it: the title is "その他", not the one for
  // Preset::Ka, and the last line before the table takes the side to move from the state.
  record.initial = Initial{Preset::Ka, state};
  EXPECT_EQ(jkf_to_kif(record),
            "手合割：その他\n"
            "後手の持駒：なし\n"
            "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
            "+---------------------------+\n"
            "| ・ ・ ・ ・v玉 ・ ・ ・v杏|一\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
            "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\n"
            "+---------------------------+\n"
            "先手の持駒：飛　歩三　\n"
            "後手番\n"
            "手数----指手---------消費時間--\n");
}

// Hands are listed from rook down to pawn, whatever the field order. A count of one has no number,
// 10 is "十" alone and 18 is "十" plus "八". A full-width space follows every piece, the last one
// too.
TEST(KifWriter, HandCounts) {
  struct Case {
    Hand hand;
    std::string_view text;
  };
  const Case cases[] = {
      {Hand{}, "なし"},
      {Hand{.fu = 18}, "歩十八　"},
      {Hand{.fu = 10, .ky = 2}, "香二　歩十　"},
      {Hand{.fu = 1, .ky = 1, .ke = 1, .gi = 1, .ki = 1, .ka = 1, .hi = 1}, "飛　角　金　銀　桂　香　歩　"},
      {Hand{.ki = 4, .ka = 2, .hi = 2}, "飛二　角二　金四　"},
  };
  for (const Case& c : cases) {
    StateFormat state;
    // The hand goes to White, whose line stands above the board. Black's stays empty and reads
    // "なし" as well, so the search below includes the "後手の持駒：" label.
    state.hands[1] = c.hand;
    JsonKifuFormat record;
    record.moves.emplace_back();
    record.initial = Initial{Preset::Other, state};
    const std::string text = jkf_to_kif(record);
    EXPECT_NE(text.find("後手の持駒：" + std::string(c.text) + "\n"), std::string::npos) << c.text << "\n"
                                                                                         << text;
  }
}

// The ply is right-aligned in four columns and a longer one pushes the line out instead of being
// cut. The move's own time folds hours into minutes, so 1 h 40 min prints as 100:00, while the
// total keeps its hours apart as 01:40:00. An entry without a time ends right after the move, with
// no padding.
TEST(KifWriter, PlyAndTimeColumns) {
  struct Case {
    std::uint64_t ply;
    std::optional<Time> time;
    std::string_view line;
  };
  const Case cases[] = {
      {1, std::nullopt, "   1 ７六歩(77)\n"},
      {1000, std::nullopt, "1000 ７六歩(77)\n"},
      {10000, std::nullopt, "10000 ７六歩(77)\n"},
      {1, Time{TimeFormat{std::nullopt, 7, 5}, TimeFormat{1, 2, 3}}, "   1 ７六歩(77)   ( 7:05/01:02:03)\n"},
      {1, Time{TimeFormat{1, 40, 0}, TimeFormat{1, 40, 0}}, "   1 ７六歩(77)   (100:00/01:40:00)\n"},
      {1, Time{TimeFormat{1, 1, 0}, TimeFormat{std::nullopt, 0, 0}}, "   1 ７六歩(77)   (61:00/00:00:00)\n"},
  };
  for (const Case& c : cases) {
    // The writer numbers entries from one, so ply − 1 filler moves stand before the one under test.
    std::vector<MoveFormat> moves(c.ply - 1,
                                  move_entry(JkfColor::Black, PlaceFormat{1, 9}, {1, 8}, Kind::Ky));
    moves.push_back(move_entry(JkfColor::Black, PlaceFormat{7, 7}, {7, 6}, Kind::Fu, c.time));
    const std::string text = moves_text(writer_record_with(std::move(moves)));
    EXPECT_TRUE(text.ends_with(c.line)) << c.line;
  }
}

TEST(KifWriter, MoveTexts) {
  struct Case {
    MoveFormat entry;
    std::string_view line;
  };
  const Case cases[] = {
      {move_entry(JkfColor::Black, PlaceFormat{8, 8}, {2, 2}, Kind::Ka, seconds(5, 5), false, true),
       "   1 ２二角成(88) ( 0:05/00:00:05)\n"},
      {move_entry(JkfColor::Black, PlaceFormat{8, 8}, {2, 2}, Kind::Ka, seconds(5, 5), false, false),
       "   1 ２二角(88)   ( 0:05/00:00:05)\n"},
      {move_entry(JkfColor::Black, PlaceFormat{2, 3}, {2, 2}, Kind::Ng, seconds(5, 5)),
       "   1 ２二成銀(23) ( 0:05/00:00:05)\n"},
      {move_entry(JkfColor::Black, std::nullopt, {1, 1}, Kind::Fu, seconds(5, 5), true),
       "   1 同　歩打     ( 0:05/00:00:05)\n"},
      {move_entry(JkfColor::Black, PlaceFormat{1, 2}, {1, 1}, Kind::Ry), "   1 １一龍(12)\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(moves_text(writer_record_with({c.entry})), c.line);
}

// Five of the specials share the text "中断". For the two illegal actions the text depends on whose
// turn it is: "反則負け" when the side at fault is to move, "反則勝ち" otherwise. Black moves on odd plies
// in an even game, so BlackIllegalAction loses at ply 7 and wins at ply 8. Under Preset::Ky White
// moves first and the two swap.
TEST(KifWriter, GameEndsBySide) {
  struct Case {
    std::optional<Preset> preset;
    std::size_t ply;
    Special special;
    std::string_view text;
  };
  const Case cases[] = {
      {std::nullopt, 1, Special::Toryo, "投了         ( 0:01/00:00:01)"},
      {std::nullopt, 1, Special::Chudan, "中断         ( 0:01/00:00:01)"},
      {std::nullopt, 1, Special::Hikiwake, "中断         ( 0:01/00:00:01)"},
      {std::nullopt, 1, Special::Matta, "中断         ( 0:01/00:00:01)"},
      {std::nullopt, 1, Special::Fuzumi, "中断         ( 0:01/00:00:01)"},
      {std::nullopt, 1, Special::Error, "中断         ( 0:01/00:00:01)"},
      {std::nullopt, 1, Special::Sennichite, "千日手       ( 0:01/00:00:01)"},
      {std::nullopt, 1, Special::TimeUp, "切れ負け     ( 0:01/00:00:01)"},
      {std::nullopt, 1, Special::IllegalMove, "反則負け     ( 0:01/00:00:01)"},
      {std::nullopt, 1, Special::Jishogi, "持将棋       ( 0:01/00:00:01)"},
      {std::nullopt, 1, Special::Kachi, "入玉勝ち     ( 0:01/00:00:01)"},
      {std::nullopt, 1, Special::Tsumi, "詰み         ( 0:01/00:00:01)"},
      {std::nullopt, 7, Special::BlackIllegalAction, "反則負け     ( 0:01/00:00:01)"},
      {std::nullopt, 8, Special::BlackIllegalAction, "反則勝ち     ( 0:01/00:00:01)"},
      {std::nullopt, 7, Special::WhiteIllegalAction, "反則勝ち     ( 0:01/00:00:01)"},
      {std::nullopt, 8, Special::WhiteIllegalAction, "反則負け     ( 0:01/00:00:01)"},
      {Preset::Ky, 7, Special::BlackIllegalAction, "反則勝ち     ( 0:01/00:00:01)"},
      {Preset::Ky, 8, Special::BlackIllegalAction, "反則負け     ( 0:01/00:00:01)"},
      {Preset::Hirate, 7, Special::BlackIllegalAction, "反則負け     ( 0:01/00:00:01)"},
  };
  for (const Case& c : cases) {
    std::vector<MoveFormat> moves(c.ply - 1,
                                  move_entry(JkfColor::Black, PlaceFormat{1, 9}, {1, 8}, Kind::Ky));
    moves.push_back(special_entry(c.special, seconds(1, 1)));
    JsonKifuFormat record = writer_record_with(std::move(moves));
    // The start position has to be set before writing, since it decides who moves on odd plies;
    // the header line it adds is cut off by moves_text.
    if (c.preset) record.initial = Initial{*c.preset, std::nullopt};
    const std::string text = moves_text(record);
    // The line is searched for, not matched at the end, because the closing line with the result
    // follows it.
    const std::string line = fmt::format("{:>4} {}\n", c.ply, c.text);
    EXPECT_NE(text.find(line), std::string::npos) << name(c.special) << " ply " << c.ply << "\n" << text;
  }
}

TEST(KifWriter, GameEndsCloseTheMainLineWithTheirResult) {
  struct Case {
    std::optional<Preset> preset;
    std::size_t ply;
    Special special;
    std::string_view closing;
  };
  // The count leaves out the game end itself, so an end at ply 78 gives 77 moves. A resignation,
  // mate or time loss goes to the side that moved last: ply 9 is Black's turn, so White wins. An
  // illegal move or an entering-king win names the side to move, and the illegal actions name
  // their own side whatever the ply. With Preset::Ky White starts, so ply 8 is Black's turn and
  // "上手" wins.
  const Case cases[] = {
      {std::nullopt, 78, Special::Toryo, "まで77手で先手の勝ち"},
      {std::nullopt, 11, Special::Chudan, "まで10手で中断"},
      {std::nullopt, 4, Special::Tsumi, "まで3手で先手の勝ち"},
      {std::nullopt, 5, Special::Toryo, "まで4手で後手の勝ち"},
      {std::nullopt, 9, Special::TimeUp, "まで8手で時間切れにより後手の勝ち"},
      {std::nullopt, 9, Special::IllegalMove, "まで8手で先手の反則負け"},
      {std::nullopt, 9, Special::WhiteIllegalAction, "まで8手で後手の反則負け"},
      {std::nullopt, 9, Special::BlackIllegalAction, "まで8手で先手の反則負け"},
      {std::nullopt, 9, Special::Sennichite, "まで8手で千日手"},
      {std::nullopt, 9, Special::Jishogi, "まで8手で持将棋"},
      {std::nullopt, 9, Special::Kachi, "まで8手で先手の入玉勝ち"},
      {std::nullopt, 9, Special::Hikiwake, "まで8手で中断"},
      {Preset::Ky, 8, Special::Toryo, "まで7手で上手の勝ち"},
      {Preset::Ky, 9, Special::Toryo, "まで8手で下手の勝ち"},
      {std::nullopt, 1, Special::Chudan, "まで0手で中断"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closing);
    std::vector<MoveFormat> moves(c.ply - 1, move_entry(JkfColor::Black, PlaceFormat{1, 9}, {1, 8}, Kind::Ky));
    moves.push_back(special_entry(c.special));
    JsonKifuFormat record = writer_record_with(std::move(moves));
    if (c.preset) record.initial = Initial{*c.preset, std::nullopt};
    const std::string text = moves_text(record);
    EXPECT_TRUE(text.ends_with(fmt::format("\n{}\n", c.closing)) || text.starts_with(c.closing)) << text;
  }

  // No game end, no closing line; a variation's game end closes nothing, and the main line's comes
  // before the variations.
  JsonKifuFormat open = writer_record_with({move_entry(JkfColor::Black, PlaceFormat{7, 7}, {7, 6}, Kind::Fu)});
  EXPECT_EQ(moves_text(open), "   1 ７六歩(77)\n");
  JsonKifuFormat branched = writer_record_with({move_entry(JkfColor::Black, PlaceFormat{7, 7}, {7, 6}, Kind::Fu),
                                                special_entry(Special::Toryo)});
  // Index 2 is the resignation at ply 2, as index 0 is the start entry. The fork is an alternative
  // to that ending, so its heading says 2 and its numbering starts again from 2.
  branched.moves[2].forks = std::vector<std::vector<MoveFormat>>{
      {move_entry(JkfColor::White, PlaceFormat{3, 3}, {3, 4}, Kind::Fu), special_entry(Special::Chudan)}};
  EXPECT_EQ(moves_text(branched),
            "   1 ７六歩(77)\n"
            "   2 投了\n"
            "まで1手で先手の勝ち\n"
            "\n変化：2手\n"
            "   2 ３四歩(33)\n"
            "   3 中断\n");
  // The reader skips the closing line and reads the same record back.
  auto read = read_kif_text(jkf_to_kif(branched));
  ASSERT_TRUE(read);
  // The start entry, one move and the resignation make three; a closing line taken for an entry
  // would raise the count.
  EXPECT_EQ(read->moves.size(), 3U);
  ASSERT_TRUE(read->moves[2].forks);
  EXPECT_EQ((*read->moves[2].forks)[0].size(), 2U);
}

// The fixed key lists decide the order of known keys, and other keys follow in byte order, which
// puts "メモ" before "備考". A start position replaces the header's "手合割" value, as in the second case
// where "平手" gives way to "香落ち"; the header's own value is written when there is no start
// position.
TEST(KifWriter, HeaderLinesComeInTheOrderKifReadersExpect) {
  struct Case {
    std::string_view name;
    std::vector<std::pair<std::string, std::string>> header;
    std::optional<Initial> initial;
    std::string_view lines;  // everything before the table heading
  };
  const std::vector<Case> cases = {
      {"every usual key, given backwards",
       {{"メモ", "m"},
        {"後手", "W"},
        {"先手", "B"},
        {"手合割", "平手"},
        {"秒読み", "30秒"},
        {"持ち時間", "各10分"},
        {"場所", "東京"},
        {"戦型", "矢倉"},
        {"棋戦", "練習"},
        {"終了日時", "2024/01/02 11:00:00"},
        {"開始日時", "2024/01/02 10:00:00"},
        {"tavum-data", "1;AAAA"},
        {"備考", "b"}},
       Initial{Preset::Hirate, std::nullopt},
       "tavum-data：1;AAAA\n開始日時：2024/01/02 10:00:00\n終了日時：2024/01/02 11:00:00\n棋戦：練習\n戦型：矢倉\n"
       "場所：東京\n持ち時間：各10分\n秒読み：30秒\n手合割：平手\n先手：B\n後手：W\nメモ：m\n備考：b\n"},
      {"a handicap: one 手合割 line, the start position's, and 下手 before 上手",
       {{"上手", "U"}, {"下手", "S"}, {"手合割", "平手"}},
       Initial{Preset::Ky, std::nullopt},
       "手合割：香落ち\n下手：S\n上手：U\n"},
      {"a board diagram follows the header's one 手合割 line",
       {{"手合割", "香落ち"}, {"先手", "B"}},
       Initial{Preset::Other, StateFormat{}},
       "手合割：その他\n先手：B\n後手の持駒：なし\n"},
      {"no start position: the header's own 手合割", {{"手合割", "角落ち"}}, std::nullopt, "手合割：角落ち\n"},
      {"nothing", {}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JsonKifuFormat record;
    record.moves.emplace_back();
    for (const auto& [key, value] : c.header)
      record.header.emplace(key, value);
    record.initial = c.initial;
    const std::string text = jkf_to_kif(record);
    const std::string head = text.substr(0, text.find(kTableHeading));
    // A prefix match, because the board case lists its lines just up to White's hand and the rest
    // of the diagram follows.
    EXPECT_TRUE(head.starts_with(c.lines)) << head;
    // The prefix match would miss a second "手合割" line further down, so the lines are counted over
    // the whole head. Searching on from `at + 1` steps past the match just found.
    std::size_t handicap_lines = 0;
    for (std::size_t at = head.find("手合割："); at != std::string::npos; at = head.find("手合割：", at + 1))
      ++handicap_lines;
    EXPECT_EQ(handicap_lines, c.lines.find("手合割") == std::string_view::npos ? 0U : 1U);
  }
}

// CR and LF are each replaced by one space, so "\r\n" leaves two. The full-width colon ends a key,
// so inside a key it turns into ":". The key "場所：東京" is not the known key "場所" and is sorted among
// the others, after "bad key".
TEST(KifWriter, HeaderLinesCannotBreakTheFile) {
  JsonKifuFormat record;
  record.moves.emplace_back();
  record.header["棋戦"] = "line one\r\nline two\rthree\nfour";
  record.header["場所：東京"] = "x";
  record.header["tavum-data"] = "1;AAAA";
  record.header["先手"] = "A";
  record.header["後手"] = "B";
  record.header["bad\nkey"] = "v";
  const std::string expected =
      "tavum-data：1;AAAA\n"
      "棋戦：line one  line two three four\n"
      "先手：A\n"
      "後手：B\n"
      "bad key：v\n"
      "場所:東京：x\n"
      "手数----指手---------消費時間--\n";
  EXPECT_EQ(jkf_to_kif(record), expected);
  // Whatever order the map iterates in, the text is the same.
  JsonKifuFormat copy;
  copy.moves.emplace_back();
  // Another bucket count can change the order in which the copy is walked, which must not show in
  // the output.
  copy.header.rehash(64);
  for (const auto& [key, value] : record.header)
    copy.header.emplace(key, value);
  EXPECT_EQ(jkf_to_kif(copy), expected);
}

// Each part between CRs gets its own marker. The CR at the end of "crlf\r" is dropped first, or an
// empty "*" line would follow it. "*star" gets a second "*", since "&" is the one leading
// character that stops the writer adding its marker.
TEST(KifWriter, CarriageReturnsInCommentsBecomeLineBreaks) {
  MoveFormat entry = move_entry(JkfColor::Black, PlaceFormat{7, 7}, {7, 6}, Kind::Fu);
  entry.comments = std::vector<std::string>{"a\rb", "crlf\r", "&mark\r*star"};
  EXPECT_EQ(moves_text(writer_record_with({entry})), "   1 ７六歩(77)\n*a\n*b\n*crlf\n&mark\n**star\n");
}

// A line of pawn moves on file `file`, `length` long, from the given ply parity.
std::vector<MoveFormat> pawn_line(std::uint8_t file, std::size_t length) {
  // Black moves first on `file` and White answers on file 10 − `file`, each pawn going one rank
  // per turn. pawn_line(7, 4) gives 77 to 76, 33 to 34, 76 to 75 and 34 to 35. Lengths up to 12
  // stay on the board; the next Black move would reach rank 0.
  std::vector<MoveFormat> line;
  for (std::size_t i = 0; i < length; ++i) {
    const bool black = i % 2 == 0;
    const auto step = static_cast<std::uint8_t>(i / 2);
    line.push_back(
        black ? move_entry(JkfColor::Black, PlaceFormat{file, static_cast<std::uint8_t>(7 - step)},
                           {file, static_cast<std::uint8_t>(6 - step)}, Kind::Fu)
              : move_entry(
                    JkfColor::White,
                    PlaceFormat{static_cast<std::uint8_t>(10 - file), static_cast<std::uint8_t>(3 + step)},
                    {static_cast<std::uint8_t>(10 - file), static_cast<std::uint8_t>(4 + step)}, Kind::Fu));
  }
  return line;
}

TEST(KifWriter, VariationsAreWrittenInOrderAndReadBackInOrder) {
  // Main line on file 7; at ply 1 the alternatives on files 2, 3 and 4; at ply 3 one on file 9.
  std::vector<MoveFormat> main = pawn_line(7, 4);
  main[0].forks = std::vector<std::vector<MoveFormat>>{pawn_line(2, 2), pawn_line(3, 1), pawn_line(4, 3)};
  std::vector<MoveFormat> late = pawn_line(7, 4);
  // Dropping the first two moves leaves those of plies 3 and 4. The first is then redirected to
  // file 9, while White's reply from 34 to 35 stays as it was.
  late.erase(late.begin(), late.begin() + 2);
  late[0].move->from = PlaceFormat{9, 7};
  late[0].move->to = PlaceFormat{9, 6};
  main[2].forks = std::vector<std::vector<MoveFormat>>{late};
  // The alternative on file 2 has its own alternative at ply 2.
  (*main[0].forks)[0][1].forks = std::vector<std::vector<MoveFormat>>{pawn_line(5, 2)};
  (*(*main[0].forks)[0][1].forks)[0].erase((*(*main[0].forks)[0][1].forks)[0].begin());
  // The record takes a copy of `main`, so the forks must all be in place by now.
  JsonKifuFormat record = writer_record_with(main);
  const std::string text = jkf_to_kif(record);
  // Pending lines are kept on a stack. The branch at ply 3 was pushed last and comes out first,
  // then file 2 with its own variation at ply 2, and after that files 3 and 4. The cut at the
  // first "\n変化" removes the main line.
  EXPECT_EQ(text.substr(text.find("\n変化")),
            "\n変化：3手\n   3 ９六歩(97)\n   4 ３五歩(34)\n"
            "\n変化：1手\n   1 ２六歩(27)\n   2 ８四歩(83)\n"
            "\n変化：2手\n   2 ５四歩(53)\n"
            "\n変化：1手\n   1 ３六歩(37)\n"
            "\n変化：1手\n   1 ４六歩(47)\n   2 ６四歩(63)\n   3 ４五歩(46)\n");

  // Read back, the alternatives of ply 1 come in the same order (nested the way the reader nests
  // runs of one ply: each later one hangs on the first entry of the one before).
  auto read = read_kif_text(text);
  ASSERT_TRUE(read.has_value()) << read.error().debug();
  const MoveFormat& first = read->moves[1];
  ASSERT_TRUE(first.forks.has_value());
  // The main move on file 7 comes first, and the walk below adds the file of each alternative it
  // meets.
  std::vector<std::uint8_t> order{first.move->to.x};
  const MoveFormat* at = &first;
  // Just the first entry of each fork is looked at, so the alternative at ply 2 stays out of the
  // list.
  while (at->forks) {
    const MoveFormat* next = nullptr;
    for (const auto& fork : *at->forks) {
      order.push_back(fork.front().move->to.x);
      next = &fork.front();
    }
    // With a single fork the walk goes on into it. With several, all their files are already
    // collected and there is no one entry to follow, so a flat list of alternatives gives the same
    // order as a nested chain. An empty list stops here too, before `next` is used.
    if (at->forks->size() != 1) break;
    at = next;
  }
  EXPECT_EQ(order, (std::vector<std::uint8_t>{7, 2, 3, 4}));
}

}  // namespace kif_writer_test
}  // namespace
}  // namespace kifu_convert
