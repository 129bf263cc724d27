/*
 * Exercises the header reader end to end through header_section, mostly with tables of inputs. Two
 * results matter in each case: what lands in the section and how much text is left over, since the
 * move reader continues from there. Lines that a specific rule refuses are expected to reappear as
 * plain header entries, so many cases check the map as well as the start position. A shared
 * diagram of the even starting position serves as the base for the board, hand and turn cases.
 */
#include "kif/header.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kifu_convert::kif {
namespace {
namespace header_test {

// Each cell is a mark and a glyph: "v" for the second player, a space for the first player or an
// empty square. Several tests edit this text by searching for pieces of it, so changing its layout
// affects them too.
constexpr std::string_view kEvenBoard =
    "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
    "+---------------------------+\n"
    "|v香v桂v銀v金v玉v金v銀v桂v香|一\n"
    "| ・v飛 ・ ・ ・ ・ ・v角 ・|二\n"
    "|v歩v歩v歩v歩v歩v歩v歩v歩v歩|三\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
    "| 歩 歩 歩 歩 歩 歩 歩 歩 歩|七\n"
    "| ・ 角 ・ ・ ・ ・ ・ 飛 ・|八\n"
    "| 香 桂 銀 金 王 金 銀 桂 香|九\n"
    "+---------------------------+\n";

// Works on its own copy of the view; pass `rest` to see where reading stopped.
HeaderSection read(std::string_view input, std::string_view* rest = nullptr) {
  std::string_view text = input;
  HeaderSection section = header_section(text);
  if (rest != nullptr) *rest = text;
  return section;
}

TEST(HeaderSection, HandicapLines) {
  struct Case {
    std::string_view input;
    Preset preset;
    std::optional<std::string> entry;  // the "手合割" header entry, if any
  };
  // The last case has two handicap lines: the first sets the start position, and the second, whose
  // name is unknown, falls through to an ordinary entry without undoing it.
  const Case cases[] = {
      {"手合割：平手\n", Preset::Hirate, std::nullopt},
      {"手合割：香落ち　　\n", Preset::Ky, std::nullopt},
      {"手合割：右香落ち\n", Preset::KyR, std::nullopt},
      {"手合割：角落ち\n", Preset::Ka, std::nullopt},
      {"手合割：飛車落ち\n", Preset::Hi, std::nullopt},
      {"手合割：飛香落ち\n", Preset::Hiky, std::nullopt},
      {"手合割：二枚落ち\n", Preset::Two, std::nullopt},
      {"手合割：三枚落ち\n", Preset::Three, std::nullopt},
      {"手合割：四枚落ち\n", Preset::Four, std::nullopt},
      {"手合割：五枚落ち\n", Preset::Five, std::nullopt},
      {"手合割：左五枚落ち\n", Preset::FiveL, std::nullopt},
      {"手合割：六枚落ち\n", Preset::Six, std::nullopt},
      {"手合割：左七枚落ち\n", Preset::SevenL, std::nullopt},
      {"手合割：右七枚落ち\n", Preset::SevenR, std::nullopt},
      {"手合割：八枚落ち \r\n", Preset::Eight, std::nullopt},
      {"手合割：十枚落ち\n", Preset::Ten, std::nullopt},
      {"手合割：その他\n", Preset::Other, std::nullopt},
      {"手合割：角落ち\n手合割：十一枚落ち\n", Preset::Ka, "十一枚落ち"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    HeaderSection section = read(c.input);
    EXPECT_EQ(section.initial, (Initial{c.preset, std::nullopt}));
    auto entry = section.header.find("手合割");
    EXPECT_EQ(entry == section.header.end() ? std::nullopt : std::optional(entry->second), c.entry);
  }
  // A text that names no start position, or a handicap of no known name, leaves the start unset: the
  // readers' users take that as the even game, and the unknown name stays in the header.
  struct Unnamed {
    const char* input;
    std::optional<std::string> entry;
  };
  // The space before the name and the extra character after it each keep the handicap rule from
  // matching, and the entry keeps the value exactly as written, space included.
  for (const Unnamed& c : {Unnamed{"", std::nullopt}, Unnamed{"先手：A\n", std::nullopt},
                           Unnamed{"手合割： 平手\n", " 平手"}, Unnamed{"手合割：平手戦\n", "平手戦"}}) {
    SCOPED_TRACE(c.input);
    HeaderSection section = read(c.input);
    EXPECT_EQ(section.initial, std::nullopt);
    auto entry = section.header.find("手合割");
    EXPECT_EQ(entry == section.header.end() ? std::nullopt : std::optional(entry->second), c.entry);
  }
}

TEST(HeaderSection, KeyValueLinesAndHashLines) {
  std::string_view rest;
  // The "#" line is skipped because a header line follows it. The last line has no full-width
  // colon, so it ends the block and is left over.
  HeaderSection section = read(
      "#KIF version=2.0 encoding=UTF-8\n"
      "開始日時：2024/01/02 10:00:00\n"
      "先手：A：B\n"
      "後手：\r\n"
      "*放送日：1月\n"
      "先手：C\n"
      "\xEF\xBB\xBF棋戦：X\n"
      "手数----指手---------消費時間--\n",
      &rest);
  // Six header lines give five keys because "先手" occurs twice. The size is checked first since
  // operator[] inserts missing keys, which would make an absent "後手" look like an empty one.
  EXPECT_EQ(section.header.size(), 5U);
  EXPECT_EQ(section.header["開始日時"], "2024/01/02 10:00:00");
  EXPECT_EQ(section.header["先手"], "C");
  EXPECT_EQ(section.header["後手"], "");
  EXPECT_EQ(section.header["*放送日"], "1月");
  // The byte order mark does not stand at the start of the text and is kept as part of the key.
  EXPECT_EQ(section.header["\xEF\xBB\xBF棋戦"], "X");
  EXPECT_EQ(rest, "手数----指手---------消費時間--\n");
}

TEST(HeaderSection, WhatEndsTheHeader) {
  struct Case {
    std::string_view input;
    std::string_view rest;
  };
  // In the "#" case the skipped lines come back in the leftover text, because no header line
  // follows to commit them.
  const Case cases[] = {
      {"先手：A\n\n後手：B\n\n", "\n"},  // blank lines only between header lines
      {"先手：A\n \n\n1 ７六歩(77)\n", " \n\n1 ７六歩(77)\n"},
      {"先手：A\r後手：B\n", "先手：A\r後手：B\n"},  // a lone CR is no line end
      {"先手：A", "先手：A"},                        // no line end at all
      {"#x\n#y\n1 ７六歩(77)\n", "#x\n#y\n1 ７六歩(77)\n"},
      {"：value\n", "：value\n"},  // an empty key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string_view rest;
    read(c.input, &rest);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(HeaderSection, HandLines) {
  struct Case {
    std::string_view line;
    std::optional<Hand> hand;  // absent: the line became a header entry
  };
  // Hand values are listed in the order pawn, lance, knight, silver, gold, bishop, rook, so the
  // third case, written from rook to pawn, reads backwards here.
  const Case cases[] = {
      {"なし", Hand{}},
      {"歩十八", Hand{18, 0, 0, 0, 0, 0, 0}},
      {"飛　角二　金三　銀四 桂　香 歩九", Hand{9, 1, 1, 4, 3, 2, 1}},
      {"歩 歩二", Hand{3, 0, 0, 0, 0, 0, 0}},
      {"歩十九", std::nullopt},
      {"玉", std::nullopt},
      {"と", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The diagram is needed because hands are only kept as part of a full position.
    std::string input = std::string(kEvenBoard) + "先手の持駒：" + std::string(c.line) + "\n";
    HeaderSection section = read(input);
    ASSERT_TRUE(section.initial->data);
    if (c.hand) {
      EXPECT_EQ(section.initial->data->hands[0], *c.hand);
      EXPECT_FALSE(section.header.contains("先手の持駒"));
    } else {
      // A refused list leaves the hand at zero, and its text stays under the key before the colon.
      EXPECT_EQ(section.initial->data->hands[0], Hand{});
      EXPECT_EQ(section.header["先手の持駒"], c.line);
    }
  }
}

TEST(HeaderSection, BoardDiagramWithHandsAndTurn) {
  std::string input =
      "後手の持駒：歩二\n上手番\n" + std::string(kEvenBoard) + "下手の持駒：飛\n後手の持駒：歩 香\n";
  // The second player's pieces come from both sides of the diagram: two pawns above, a pawn and a
  // lance below, giving three pawns and one lance. "上手" and "下手" map to the same sides as "後手" and
  // "先手".
  HeaderSection section = read(input);
  ASSERT_TRUE(section.initial->data);
  const StateFormat& state = *section.initial->data;
  EXPECT_EQ(section.initial->preset, Preset::Other);
  EXPECT_EQ(state.color, JkfColor::White);
  EXPECT_EQ(state.hands[0], (Hand{0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(state.hands[1], (Hand{3, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(state.board[8][0], (Piece{JkfColor::White, Kind::Ky}));  // ９一
  EXPECT_EQ(state.board[7][1], (Piece{JkfColor::White, Kind::Hi}));  // ８二
  EXPECT_EQ(state.board[1][1], (Piece{JkfColor::White, Kind::Ka}));  // ２二
  EXPECT_EQ(state.board[4][8], (Piece{JkfColor::Black, Kind::Ou}));  // ５九
  EXPECT_EQ(state.board[7][7], (Piece{JkfColor::Black, Kind::Ka}));  // ８八
  EXPECT_EQ(state.board[4][4], Piece{});
}

TEST(HeaderSection, BoardDiagramVariants) {
  // Changes the first occurrence only, so the CRLF case mixes both line ends in one diagram.
  // `from` must be present: otherwise find returns npos and replace throws.
  auto replace = [](std::string text, std::string_view from, std::string_view to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string board(kEvenBoard);
  struct Case {
    std::string name;
    std::string input;
    bool board;
  };
  // With a row removed, the ninth row read meets the border instead of "|". With a cell removed,
  // the ninth cell read meets the closing "|". Without its leading space, "・" matches no cell
  // form.
  const Case cases[] = {
      {"plain", board, true},
      {"with a handicap line", "手合割：平手\n" + board, true},
      {"CRLF", replace(replace(board, "|一\n", "|一\r\n"), "+\n", "+\r\n"), true},
      {"trailing blanks", replace(replace(board, "|二\n", "|二  \n"), "１\n", "１ \t\n"), true},
      {"wrong rank numerals", replace(board, "|二\n", "|一\n"), true},
      {"two-character glyph",
       replace(board, "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五", "| ・ ・ ・ ・ 成銀 ・ ・ ・ ・|五"), true},
      {"eight rows", replace(board, "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n", ""), false},
      {"eight cells", replace(board, "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五", "| ・ ・ ・ ・ ・ ・ ・ ・|五"),
       false},
      {"empty square without its space",
       replace(board, "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五", "|・ ・ ・ ・ ・ ・ ・ ・ ・|五"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string_view rest;
    HeaderSection section = read(c.input, &rest);
    EXPECT_EQ(section.initial && section.initial->data, c.board);
    if (c.board) {
      EXPECT_EQ(rest, "");
    } else {
      // A rejected diagram is given back from its column line on, even when the fault lies several
      // rows down.
      EXPECT_TRUE(rest.starts_with("  ９ ８"));
    }
  }
  std::string_view rest;
  HeaderSection section =
      read(replace(board, "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五", "| ・ ・ ・ ・ 成銀 ・ ・ ・ ・|五"), &rest);
  // Four cells come before the promoted silver, so its column is 4 and its file index 8 - 4 = 4;
  // the row marked 五 has rank index 4.
  EXPECT_EQ(section.initial->data->board[4][4], (Piece{JkfColor::Black, Kind::Ng}));
}

TEST(HeaderSection, BlankLinesAroundTheBoard) {
  // Blank lines stand in each place where they may be skipped. The one after the last header line
  // is not consumed and opens the leftover text.
  std::string input = "先手：A\n\n後手の持駒：なし\n\n" + std::string(kEvenBoard) + "\n先手：B\n\n手数--\n";
  std::string_view rest;
  HeaderSection section = read(input, &rest);
  EXPECT_TRUE(section.initial && section.initial->data);
  EXPECT_EQ(section.header["先手"], "B");
  EXPECT_EQ(rest, "\n手数--\n");
}

// The turn and hand lines are recognised and consumed, so they do not become entries, yet without
// a diagram there is no position to hold them.
TEST(HeaderSection, TurnAndHandsWithoutABoardLeaveNoTrace) {
  HeaderSection section = read("後手番\n先手の持駒：歩\n手合割：角落ち\n");
  EXPECT_EQ(section.initial, (Initial{Preset::Ka, std::nullopt}));
  EXPECT_TRUE(section.header.empty());
}

TEST(HeaderSection, TheBlockBelowTheBoardWins) {
  // "B" replaces "A" within the upper block, then "C" replaces "B" when the blocks are merged.
  std::string input = "先手：A\n先手：B\n下手番\n" + std::string(kEvenBoard) + "先手：C\n後手番\n";
  HeaderSection section = read(input);
  EXPECT_EQ(section.header["先手"], "C");
  EXPECT_EQ(section.initial->data->color, JkfColor::Black);  // the turn above the board comes first
}

// Each line holds 18 + 18 = 36 pawns. Were the twenty lines added up, the result would be capped
// at 255, so 36 shows that a later line replaces the earlier one.
TEST(HeaderSection, HandCountsSaturate) {
  std::string input = std::string(kEvenBoard);
  for (int i = 0; i < 20; ++i)
    input += "先手の持駒：歩十八 歩十八\n";
  std::string_view text = input;
  HeaderSection section = header_section(text);
  EXPECT_EQ(section.initial->data->hands[0].fu, 36);  // the last line of the block replaces the others
  // 200 + 100 would wrap to 44 in eight bits; the cap gives 255.
  EXPECT_EQ(add_hands(Hand{200}, Hand{100}).fu, 255);
}

}  // namespace header_test
}  // namespace
}  // namespace kifu_convert::kif
