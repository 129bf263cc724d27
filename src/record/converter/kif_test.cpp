/*
 * Checks that a record exported as KIF keeps its content and gives stable bytes. The tests build a
 * `Kifu` by hand, from a seed or by importing text, then look at it either as the intermediate
 * record from `kifu_to_jkf`, where headers, moves, forks and specials can be compared as values,
 * or as the final text from `export_kif`, which some of them read back. The last ones cover the
 * steps around that path: the bytes of a file, strict Base64 and capped inflation. One test needs
 * /usr/bin/python3 on the machine.
 */
#include "src/record/converter/kif.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kifu_convert/text_encoding.hpp"
#include "src/record/converter/codec.hpp"
#include "src/record/converter/import.hpp"
#include "src/record/converter/testing/random_kifu.hpp"
#include "src/record/core/rules.hpp"
#include "tavum_log/log.hpp"
#include "tavum_process/process.hpp"

namespace tavum::shogi::converter {
namespace {
namespace kif_test {

using kifu::Kifu;
using rules::Move;
using rules::Square;

// The text must name a real square, file digit then rank letter as in "7g", because the result is
// dereferenced unchecked.
Square kif_sq(const char* text) {
  return *Square::from_sfen(text);
}

// Runs Python's own zlib and Base64 over the file and returns what it writes.
std::string decoded_by_python(const std::filesystem::path& path) {
  // Window bits of -15 make zlib expect a raw deflate stream without header or checksum, and
  // validate=True makes Base64 refuse stray characters instead of skipping them.
  auto python = process::spawn(
      {.program = "/usr/bin/python3",
       .arguments = {"-c",
                     "import sys,zlib,base64; sys.stdout.buffer.write(zlib.decompress(base64.b64decode("
                     "open(sys.argv[1]).read(), validate=True), -15))",
                     path.string()}});
  // The failure text is returned in place of the JSON, so the caller's comparison fails and shows
  // the step.
  if (!python) return "python3 did not start: " + std::string(python.error().step);
  // The pipe is drained before the wait, since a child blocked on a full pipe would never exit.
  std::string decoded = process::read_to_end(python->stdout_pipe);
  python->child.wait();
  return decoded;
}

TEST(KifExport, TavumDataDecodedByAnOutsideToolIsTheRecordJson) {
  const Kifu kifu = testing::random_kifu(7, {});
  auto record = kifu_to_jkf(kifu);
  ASSERT_TRUE(record.has_value());
  const std::string& value = record->header.at("tavum-data");
  ASSERT_TRUE(value.starts_with("1;"));
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "tavum_data_cross_check.txt";
  // The temporary stream is flushed and closed at the end of this statement, before Python opens
  // the file. The "1;" is cut off because it is not part of the Base64.
  std::ofstream(path) << value.substr(2);
  const std::string decoded = decoded_by_python(path);
  std::filesystem::remove(path);
  EXPECT_EQ(decoded, kifu.serialize());
  // Standard padded Base64 of n bytes is 4 × ⌈n/3⌉ characters.
  EXPECT_EQ((value.size() - 2) % 4, 0U);
}

// The record's nodes, comments and analyses live in hash maps, whose order depends on how they were
// filled; the text must not. A record opened and saved again writes the same bytes, every time.
TEST(KifExport, TheSameRecordAlwaysWritesTheSameBytes) {
  for (std::uint64_t seed : {3U, 11U, 29U}) {
    SCOPED_TRACE(seed);
    const Kifu kifu = testing::random_kifu(seed, {});
    auto first = export_kif(kifu);
    ASSERT_TRUE(first.has_value());
    auto reopened = import_kif(*first);
    ASSERT_TRUE(reopened.has_value());
    EXPECT_EQ(reopened->serialize(), kifu.serialize());
    auto second = export_kif(*reopened);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, *first);
    auto reopened_again = import_kif(*second);
    ASSERT_TRUE(reopened_again.has_value());
    // An `expected` holding an error never equals a string, so a failed export fails here without
    // its own check.
    EXPECT_EQ(export_kif(*reopened_again), *first);
  }
}

TEST(KifExport, OnlyTheRoot) {
  Kifu kifu{BoardSfen()};
  (void)kifu.set_comment(kifu.root_id(), "a\nb\n");
  auto record = kifu_to_jkf(kifu);
  ASSERT_TRUE(record.has_value());
  // The map holds tavum-data alone, so the 手合割 line found in the text below does not come from it.
  EXPECT_EQ(record->header.size(), 1U);
  ASSERT_EQ(record->moves.size(), 1U);
  // The newline that ends the comment yields a third, empty line. It is kept, and shows up in the
  // text as a lone "*".
  EXPECT_EQ(record->moves[0].comments, (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(record->initial, (kifu_convert::Initial{kifu_convert::Preset::Hirate, std::nullopt}));
  auto text = export_kif(kifu);
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->starts_with("tavum-data：1;"));
  EXPECT_TRUE(text->ends_with("手合割：平手\n手数----指手---------消費時間--\n*a\n*b\n*\n"));
}

TEST(KifExport, InitialPositionAndHandicapHeader) {
  struct Case {
    std::string sfen;
    std::optional<kifu::Handicap> handicap;
    kifu_convert::Preset preset;
    bool explicit_data;
    std::optional<std::string> header;
  };
  const std::string ka = std::string(*start_sfen(kifu::Handicap::DroppedKA));
  // A named preset needs a stated handicap that agrees with the start position; only the even
  // start gets one without a statement. The third case states a bishop handicap over a two-piece
  // start, so the position is written out as `Other`, yet the header still carries the stated
  // name. The fourth has the bishop start but no statement, so it is `Other` with no header.
  const Case cases[] = {
      {std::string(hirate_sfen()), std::nullopt, kifu_convert::Preset::Hirate, false, std::nullopt},
      {ka, kifu::Handicap::DroppedKA, kifu_convert::Preset::Ka, false, "角落ち"},
      {std::string(*start_sfen(kifu::Handicap::Dropped2)), kifu::Handicap::DroppedKA,
       kifu_convert::Preset::Other, true, "角落ち"},
      {ka, std::nullopt, kifu_convert::Preset::Other, true, std::nullopt},
      {"4k4/9/9/9/9/9/9/9/4K4 w R2P 1", std::nullopt, kifu_convert::Preset::Other, true, std::nullopt},
  };
  for (const Case& c : cases) {
    Kifu kifu{*BoardSfen::create(c.sfen)};
    kifu::GameInfo info;
    info.handicap = c.handicap;
    kifu.set_game_info(info);
    auto record = kifu_to_jkf(kifu);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->initial->preset, c.preset) << c.sfen;
    EXPECT_EQ(record->initial->data.has_value(), c.explicit_data) << c.sfen;
    auto header = record->header.find("手合割");
    EXPECT_EQ(header == record->header.end() ? std::nullopt : std::optional<std::string>(header->second),
              c.header);
  }
  Kifu kifu{*BoardSfen::create("4k4/9/9/9/9/9/9/9/4K4 w R2P 1")};
  // Copied out of the chain, because the temporary result dies at the end of this statement.
  const auto state = *kifu_to_jkf(kifu)->initial->data;
  EXPECT_EQ(state.color, kifu_convert::JkfColor::White);
  // The board is indexed by file, then rank, both from zero: White's king on 5a is [4][0]. Capital
  // letters in the SFEN hand are Black's, so "R2P" lands in hands[0].
  EXPECT_EQ(state.board[4][0], (kifu_convert::Piece{kifu_convert::JkfColor::White, kifu_convert::Kind::Ou}));
  EXPECT_EQ(state.hands[0], (kifu_convert::Hand{.fu = 2, .hi = 1}));
}

// Records from every source write one 手合割 line, a handicap game's players stand as 下手/上手, and a
// game end closes the main line.
TEST(KifExport, OneHandicapLineAndTheHandicapNamesWhateverTheSource) {
  struct Case {
    std::string_view name;
    std::string_view text;
    KifuFormat format;
    std::string_view handicap_line;
    std::vector<std::string_view> lines;  // the players and the closing line
  };
  // The closing line counts moves only, not the game end itself. In the first case White moves
  // first, so after two moves White is to move again and resigns, and Black, the 下手, wins.
  const Case cases[] = {
      {"a CSA two-piece game", "N+Shitate\nN-Uwate\nPI82HI22KA\n-\n-5142OU\n+7776FU\n%TORYO\n", KifuFormat::Csa,
       "手合割：二枚落ち\n", {"下手：Shitate\n", "上手：Uwate\n", "まで2手で下手の勝ち\n"}},
      {"a CSA even game", "N+A\nN-B\nPI\n+\n+7776FU\n%TORYO\n", KifuFormat::Csa, "手合割：平手\n",
       {"先手：A\n", "後手：B\n", "まで1手で先手の勝ち\n"}},
      {"a KIF lance handicap", "手合割：香落ち\n上手：U\n下手：S\n手数--\n1 ３四歩(33)\n2 中断\n", KifuFormat::Kif,
       "手合割：香落ち\n", {"下手：S\n", "上手：U\n", "まで1手で中断\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto kifu = import_kifu(c.text, c.format);
    ASSERT_TRUE(kifu.has_value()) << kifu.error().debug();
    auto text = export_kif(*kifu);
    ASSERT_TRUE(text.has_value());
    std::size_t lines = 0;
    // Stepping on by one byte lands inside a UTF-8 character, which cannot start a false match.
    for (std::size_t at = text->find("手合割："); at != std::string::npos; at = text->find("手合割：", at + 1))
      ++lines;
    EXPECT_EQ(lines, 1U) << *text;
    EXPECT_NE(text->find(c.handicap_line), std::string::npos) << *text;
    for (std::string_view line : c.lines)
      EXPECT_NE(text->find(line), std::string::npos) << *text;
  }
}

TEST(KifExport, OtherEntriesReplacePlayersButNotTavumData) {
  Kifu kifu{BoardSfen()};
  kifu::GameInfo info;
  info.black_player = "A";
  info.others["先手"] = "B";
  info.others["tavum-data"] = "stale";
  kifu.set_game_info(info);
  auto record = kifu_to_jkf(kifu);
  // An entry in `others` wins over the player field of the same name, but the data line must
  // describe the record being written, since import restores from it.
  EXPECT_EQ(record->header.at("先手"), "B");
  EXPECT_TRUE(record->header.at("tavum-data").starts_with("1;"));
  EXPECT_NE(record->header.at("tavum-data"), "stale");
}

TEST(KifExport, MovesTimesAndForks) {
  Kifu kifu{BoardSfen()};
  const auto t = [](std::uint64_t ms) {
    kifu::KifuTime time;
    time.consumed = kifu::DurationMS(ms);
    return time;
  };
  auto b1 = *kifu.add_action(kifu.root_id(), Move::normal(kif_sq("7g"), kif_sq("7f"), false), t(10'000));
  auto w1 = *kifu.add_action(b1, Move::normal(kif_sq("3c"), kif_sq("3d"), false), t(5'000));
  auto b2 = *kifu.add_action(w1, Move::normal(kif_sq("8h"), kif_sq("2b"), true), t(3'600'000));
  auto w2 = *kifu.add_action(b2, Move::normal(kif_sq("3a"), kif_sq("2b"), false), t(3'599'999));
  (void)w2;
  // Alternatives to 8h2b+: B and C, in that order.
  auto alt_b = *kifu.add_action(w1, Move::normal(kif_sq("2g"), kif_sq("2f"), false), kifu::KifuTime{});
  auto alt_c = *kifu.add_action(w1, Move::normal(kif_sq("6g"), kif_sq("6f"), false), kifu::KifuTime{});
  (void)alt_b;
  (void)alt_c;
  auto record = kifu_to_jkf(kifu);
  ASSERT_TRUE(record.has_value());
  const auto& moves = record->moves;
  // Entry 0 stands for the start position, so move n is at index n.
  ASSERT_EQ(moves.size(), 5U);
  EXPECT_EQ(moves[3].move->piece, kifu_convert::Kind::Ka);
  EXPECT_EQ(moves[3].move->promote, true);
  EXPECT_EQ(moves[3].time->now, (kifu_convert::TimeFormat{1, 0, 0}));
  // Totals run per side: Black's 10 s and 3600 s make 1:00:10.
  EXPECT_EQ(moves[3].time->total, (kifu_convert::TimeFormat{1, 0, 10}));
  EXPECT_EQ(moves[4].move->same, true);
  EXPECT_EQ(moves[4].move->capture, kifu_convert::Kind::Um);
  EXPECT_EQ(moves[4].time->now, (kifu_convert::TimeFormat{std::nullopt, 59, 59}));
  // White's 5,000 ms and 3,599,999 ms add up to 3,604,999 ms, cut down to 1:00:04. The sum is
  // taken in milliseconds, and part seconds are dropped rather than rounded.
  EXPECT_EQ(moves[4].time->total, (kifu_convert::TimeFormat{1, 0, 4}));
  // Alternatives hang on the move they replace, not on the move before it. The child added first
  // stays the main line, and the others follow in the order they were added.
  EXPECT_FALSE(moves[2].forks.has_value());
  ASSERT_TRUE(moves[3].forks.has_value());
  ASSERT_EQ(moves[3].forks->size(), 2U);
  EXPECT_EQ((*moves[3].forks)[0][0].move->to, (kifu_convert::PlaceFormat{2, 6}));
  EXPECT_EQ((*moves[3].forks)[1][0].move->to, (kifu_convert::PlaceFormat{6, 6}));
  EXPECT_FALSE((*moves[3].forks)[0][0].move->same.has_value());
  EXPECT_EQ(moves[1].time->total, (kifu_convert::TimeFormat{std::nullopt, 0, 10}));
  EXPECT_EQ(moves[2].time->total, (kifu_convert::TimeFormat{std::nullopt, 0, 5}));

  // 同 only after a move: a first move onto 1一 (square 0) is written with its square.
  Kifu custom{*BoardSfen::create("4k4/7S1/9/9/9/9/9/9/K8 b - 1")};
  ASSERT_TRUE(
      custom.add_action(custom.root_id(), Move::normal(kif_sq("2b"), kif_sq("1a"), false), kifu::KifuTime{}).has_value());
  auto first = kifu_to_jkf(custom);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(first->moves[1].move->same.has_value());
  auto text = export_kif(custom);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("１一銀(22)"), std::string::npos) << *text;
}

TEST(KifExport, GameEndsAsSpecials) {
  using kifu::GameEndReason;
  using kifu::GameResult;
  using S = kifu_convert::Special;
  struct Case {
    kifu::GameEnd end;
    S special;
  };
  // Several reasons share one special, so the visible text alone cannot tell them apart. An
  // illegal-action special names the loser: a forfeit won by White is Black's illegal action. A
  // drawn forfeit has no loser to name and becomes `Chudan`.
  const Case cases[] = {
      {{GameResult::win(rules::Color::White), GameEndReason::Resign}, S::Toryo},
      {{GameResult::draw(), GameEndReason::DrawByAgreement}, S::Hikiwake},
      {{GameResult::win(rules::Color::Black), GameEndReason::OuteSennichite}, S::WhiteIllegalAction},
      {{GameResult::win(rules::Color::White), GameEndReason::ForfeitWin}, S::BlackIllegalAction},
      {{GameResult::draw(), GameEndReason::ForfeitWin}, S::Chudan},
      {{GameResult::draw(), GameEndReason::EngineFailed}, S::Chudan},
      {{GameResult::win(rules::Color::White), GameEndReason::DeclarationWin}, S::Kachi},
  };
  for (const Case& c : cases) {
    Kifu kifu{BoardSfen()};
    (void)kifu.add_action(kifu.root_id(), c.end, kifu::KifuTime{});
    auto record = kifu_to_jkf(kifu);
    ASSERT_EQ(record->moves.size(), 2U);
    EXPECT_EQ(record->moves[1].special, c.special);
  }
}

TEST(EncodeKifForFile, ExtensionsAndFallback) {
  const std::string text = "手数----指手---------消費時間--\n*コメント\n";
  const std::string emoji = "手数----指手---------消費時間--\n*😀\n";
  const std::string sjis = *kifu_convert::encode_shift_jis(text);
  struct Case {
    std::string text;
    std::optional<std::string_view> extension;
    std::string bytes;
    bool fallback;
  };
  // The fallback applies to "kif" alone; the same emoji under "kifu" is ordinary UTF-8 and raises
  // no flag. The case with leading spaces shows that they are passed over when looking for "#KIF",
  // so no second version line is added.
  const Case cases[] = {
      {text, "kif", sjis, false},
      {text, "KIF", sjis, false},
      {text, "Kif", sjis, false},
      {text, "kifu", text, false},
      {text, std::nullopt, text, false},
      {text, "ki2", text, false},
      {emoji, "kif", "#KIF version=2.0 encoding=UTF-8\n" + emoji, true},
      {"  #KIF version=2.0 encoding=UTF-8\n" + emoji, "kif", "  #KIF version=2.0 encoding=UTF-8\n" + emoji,
       true},
      {emoji, "kifu", emoji, false},
  };
  for (const Case& c : cases) {
    // Each case gets its own capture, so a warning from an earlier one cannot be mistaken for its
    // own.
    tavum::log::ScopedLogCapture capture;
    const EncodedKif encoded = encode_kif_for_file(c.text, c.extension);
    EXPECT_EQ(encoded.bytes, c.bytes) << c.extension.value_or("(none)");
    EXPECT_EQ(encoded.utf8_fallback, c.fallback);
    EXPECT_EQ(capture.contains(tavum::log::Level::Warn, "Shift-JISで表せない文字があるためUTF-8で保存します"),
              c.fallback);
  }
}

TEST(Codec, Base64IsStrict) {
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("f"), "Zg==");
  EXPECT_EQ(base64_encode("fo"), "Zm8=");
  EXPECT_EQ(base64_encode("foo"), "Zm9v");
  EXPECT_EQ(base64_decode("Zm9vYg==").value_or("?"), "foob");
  // Each text breaks one or more rules: length, foreign characters, place or amount of padding.
  // "Zh==" is refused because the last four bits of "h" are not zero; a lax decoder would read it
  // as "f", just like "Zg==", giving two texts for the same bytes.
  for (std::string_view bad : {"Zm9", "Zm9v\n", "Zm 9v", "Zh==", "Zm9=Zm9v", "Zm-v", "====", "Zm8==="}) {
    EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
  }
}

TEST(Codec, InflateIsCapped) {
  const std::string big(1 << 20, 'x');
  // A megabyte of one letter packs into a few kilobytes, which is why the reader needs a limit on
  // the output and not just on the input.
  const std::string packed = *deflate_raw(big);
  EXPECT_LT(packed.size(), 5000U);
  EXPECT_EQ(inflate_raw(packed, big.size()).value_or(""), big);
  // The limit is inclusive: the exact size passes above, and one byte less fails. A stream cut
  // short or followed by an extra byte is refused too, so the input must be exactly one whole
  // stream.
  EXPECT_FALSE(inflate_raw(packed, big.size() - 1).has_value());
  EXPECT_FALSE(inflate_raw(packed.substr(0, packed.size() / 2), big.size()).has_value());
  EXPECT_FALSE(inflate_raw(packed + "x", big.size()).has_value());
  EXPECT_FALSE(inflate_raw("not deflate at all", big.size()).has_value());
}

}  // namespace kif_test
}  // namespace
}  // namespace tavum::shogi::converter
