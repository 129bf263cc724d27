/*
 * Pins down how search reports are written to and read from JSON, which fields count towards their
 * equality, and how the type catalogue describes them. One fully filled report and its literal
 * JSON text serve the round trip, and the same report is the starting point of the equality cases.
 * The reading tests reduce each parse to "ok" or its error message, so exact error wording is part
 * of what they hold fixed. The catalogue test compares names, order and documentation text
 * literally, so editing a described type means editing its table here as well.
 */
#include "usi/search_info.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tavum_json/catalogue.hpp"
#include "tavum_json/json.hpp"

namespace usi {
namespace {
namespace search_info_test {

// Fills every field of the report, because the equality cases reach through `score`, `pv[0]` and
// `terminal` without checking that they are present.
SearchInfo full_report() {
  SearchInfo info;
  info.depth = 12;
  info.seldepth = 20;
  info.currmove = *::shogi::Move::from_usi("7g7f");
  info.nodes = 123456;
  info.nps = 1000000;
  info.score = EvalScore{-315, ScoreKind::CpLowerbound};
  info.time = DurationMS(1500);
  info.hashfull = 3;
  info.pv.push_back(
      Pv{{*::shogi::Move::from_usi("P*5e")}, EvalScore{7, ScoreKind::MateExact}, "P*5e", std::nullopt});
  info.timestamp = UnixTime(1700000000123);
  info.terminal = TerminalResult{TerminalKind::Mate, ::shogi::Color::White, 7};
  return info;
}

// Squares are written as a zero-based index, nine per file: 7g is (7-1)*9+6 = 60, 7f is 59 and 5e
// is 40. A score is a two-element array instead of an object, and the adjacent literals join into
// one line without spaces.
constexpr std::string_view kFullReport =
    R"({"depth":12,"seldepth":20,"currmove":{"Normal":{"from":{"inner":60},"to":{"inner":59},"promote":false}},)"
    R"("nodes":123456,"nps":1000000,"score":[-315,"CpLowerbound"],"time":1500,"hashfull":3,)"
    R"("pv":[{"moves":[{"Drop":{"to":{"inner":40},"piece_type":"Pawn"}}],"score":[7,"MateExact"],"text":"P*5e",)"
    R"("terminal":null}],"timestamp":1700000000123,"terminal":{"kind":"Mate","winner":"White","plies":7}})";

TEST(SearchInfoTest, WritesEveryKeyInOrderAndReadsItBack) {
  EXPECT_EQ(*tavum::json::serialize(full_report()), kFullReport);
  // Equality disregards `time`, `currmove` and `timestamp`, so this comparison vouches for the
  // remaining fields.
  EXPECT_EQ(*tavum::json::deserialize<SearchInfo>(kFullReport), full_report());

  // Unset optionals are written as null instead of being left out, while `pv` stays an empty array
  // and `timestamp` a zero.
  SearchInfo empty;
  EXPECT_EQ(
      *tavum::json::serialize(empty),
      R"({"depth":null,"seldepth":null,"currmove":null,"nodes":null,"nps":null,"score":null,"time":null,)"
      R"("hashfull":null,"pv":[],"timestamp":0,"terminal":null})");
}

// Drops the parsed value and keeps only the outcome, so one string comparison covers both success
// and the exact error.
std::string read(std::string_view text) {
  auto info = tavum::json::deserialize<SearchInfo>(text);
  return info ? "ok" : info.error().message;
}

TEST(SearchInfoTest, ReadsStoredReports) {
  // Optional fields may be absent from the text altogether, and the next case shows that unknown
  // keys are skipped.
  EXPECT_EQ(read(R"({"pv":[],"timestamp":5})"), "ok");
  EXPECT_EQ(read(R"({"pv":[],"timestamp":5,"unknown":[1,2]})"), "ok");
  EXPECT_EQ(read(R"({"timestamp":5})"), "missing field `pv`");
  EXPECT_EQ(read(R"({"pv":[],"timestamp":5,"score":[1]})"),
            "invalid length 1, expected tuple struct EvalScore with 2 elements");
  EXPECT_EQ(read(R"({"pv":[],"timestamp":5,"score":[1,"Cp"]})"),
            "unknown variant `Cp`, expected one of `CpExact`, `CpLowerbound`, `CpUpperbound`, `MateExact`, "
            "`MateSignOnly`, `MateLowerbound`, `MateUpperbound`");
  EXPECT_EQ(read(R"({"pv":[],"timestamp":5,"terminal":{"kind":"Won","winner":"Black","plies":1}})"),
            "unknown variant `Won`, expected one of `Mate`, `Resign`, `DeclarationWin`");
  // A variant without data is accepted both as a plain string and as an object whose single key is
  // its name with a null value.
  EXPECT_EQ(read(R"({"pv":[],"timestamp":5,"terminal":{"kind":{"Resign":null},"winner":"Black","plies":1}})"),
            "ok");
  EXPECT_EQ(read(R"({"pv":[],"timestamp":5,"time":-1})"), "invalid value: integer `-1`, expected u64");
}

TEST(SearchInfoTest, ReadingRules) {
  // A repeated key is an error; the later value does not replace the earlier one.
  EXPECT_EQ(read(R"({"pv":[],"timestamp":0,"depth":1,"depth":2})"), "duplicate field `depth`");
  EXPECT_EQ(read(R"({"depth":5})"), "missing field `pv`");
  // The null score is acceptable, so the error is about `moves`, which has no default.
  EXPECT_EQ(read(R"({"pv":[{"score":null}],"timestamp":0})"), "missing field `moves`");
  EXPECT_EQ(read(R"({"pv":[],"timestamp":0,"terminal":{"kind":"Mate","winner":"White"}})"), "missing field `plies`");
  EXPECT_EQ(read(R"({"pv":[],"timestamp":0,"depth":-1})"), "invalid value: integer `-1`, expected u32");
  // A struct can also be read from an array in field order: eight nulls for `depth` to `hashfull`,
  // then `pv`, `timestamp` 7 and `terminal`.
  EXPECT_EQ(read(R"([null,null,null,null,null,null,null,null,[],7,null])"), "ok");
  // A twelfth element is one more than the struct has fields; only the refusal is checked, not its
  // wording.
  EXPECT_NE(read(R"([null,null,null,null,null,null,null,null,[],7,null,null])"), "ok");
  EXPECT_EQ(read(R"({"pv":[[[],null,null,"Win"]],"timestamp":0})"), "ok");
  // In array form even a trailing optional must be present: three elements fail, although an
  // object could leave `terminal` out.
  EXPECT_EQ(read(R"({"pv":[[[],null,null]],"timestamp":0})"), "invalid length 3, expected struct Pv with 4 elements");

  auto fresh = tavum::json::deserialize<SearchInfo>(R"({"pv":[],"timestamp":0})");
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(fresh->depth, std::nullopt);
  EXPECT_EQ(fresh->terminal, std::nullopt);

  for (std::string_view form : {R"("Resign")", R"({"Resign":null})"}) {
    // Comparing the result itself with the value also fails the check if the parse returned an
    // error.
    EXPECT_EQ(tavum::json::deserialize<PvTerminal>(form), PvTerminal::Resign) << form;
  }
  EXPECT_EQ(*tavum::json::serialize(Pv{{}, EvalScore{-1, ScoreKind::MateSignOnly}, std::nullopt, PvTerminal::Win}),
            R"({"moves":[],"score":[-1,"MateSignOnly"],"text":null,"terminal":"Win"})");
  EXPECT_EQ(*tavum::json::serialize(TerminalResult{TerminalKind::Mate, ::shogi::Color::White, 3}),
            R"({"kind":"Mate","winner":"White","plies":3})");
  EXPECT_EQ(*tavum::json::serialize(DisplayPv{{"☗７六歩"}, {*::shogi::Move::from_usi("7g7f")}, std::nullopt,
                                               std::nullopt, std::nullopt}),
            R"({"move_texts":["☗７六歩"],"moves":[{"Normal":{"from":{"inner":60},"to":{"inner":59},"promote":false}}],)"
            R"("score":null,"text":null,"terminal":null})");
}

TEST(SearchInfoTest, EqualityIgnoresWhatMovesOnWithEveryLine) {
  const SearchInfo base = full_report();
  struct Case {
    std::string_view change;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*apply)(SearchInfo&);
    bool equal;
  };
  // Each case alters one thing, and the new value must differ from the one in `full_report`, such
  // as depth 12 becoming 13; otherwise an expected inequality could not show.
  const Case cases[] = {
      {"time", [](SearchInfo& i) { i.time = DurationMS(9); }, true},
      {"currmove", [](SearchInfo& i) { i.currmove.reset(); }, true},
      {"timestamp", [](SearchInfo& i) { i.timestamp = UnixTime(1); }, true},
      {"depth", [](SearchInfo& i) { i.depth = 13; }, false},
      {"seldepth", [](SearchInfo& i) { i.seldepth.reset(); }, false},
      {"nodes", [](SearchInfo& i) { i.nodes = 1; }, false},
      {"nps", [](SearchInfo& i) { i.nps = 1; }, false},
      {"score kind", [](SearchInfo& i) { i.score->kind = ScoreKind::CpExact; }, false},
      {"hashfull", [](SearchInfo& i) { i.hashfull = 4; }, false},
      {"a variation's text", [](SearchInfo& i) { i.pv[0].text = "P*5f"; }, false},
      {"a variation's marker", [](SearchInfo& i) { i.pv[0].terminal = PvTerminal::Resign; }, false},
      {"one more variation", [](SearchInfo& i) { i.pv.emplace_back(); }, false},
      {"the conclusion's plies", [](SearchInfo& i) { i.terminal->plies = 8; }, false},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the changes from adding up.
    SearchInfo changed = base;
    c.apply(changed);
    EXPECT_EQ(changed == base, c.equal) << c.change;
  }
}

// What the interface's type descriptions say of each report type: the module, the type's text and
// each field's or value's name and text, in order, with the nested types by reference.
TEST(SearchInfoTest, CatalogueEntries) {
  namespace json = tavum::json;
  // The references in the table below are obtained from this same catalogue, which later resolves
  // them through `find`.
  json::TypeCatalogue catalogue;
  struct Member {
    std::string_view name;
    std::string_view documentation;
    // Left empty, it means that the field's type is not compared.
    std::string_view type = "";  // the type in the catalogue's notation, where it matters
  };
  struct Expected {
    json::TypeRef ref;
    std::string_view documentation;
    std::vector<Member> members;
  };
  // Documentation is matched character by character, including the leading space and the line
  // breaks, and members are listed in the order the catalogue reports them.
  const Expected expected[] = {
      {catalogue.type_reference<SearchInfo>(),
       " エンジンの探索中の情報\n\n エンジンが`info`コマンドで送信する探索状況の情報を保持します。",
       {{"depth", " 探索深さ", "integer (u32) | null"},
        {"seldepth", " 選択的探索の深さ"},
        {"currmove", " 現在探索中の指し手", "`Move` | null"},
        {"nodes", " 探索したノード数", "integer (u64) | null"},
        {"nps", " 毎秒の探索ノード数（Nodes Per Second）"},
        {"score", " 現在の評価値", "`EvalScore` | null"},
        {"time", " 探索時間", "`DurationMS` | null"},
        {"hashfull", " ハッシュテーブルの使用率（千分率）"},
        {"pv", " 読み筋のリスト（MultiPV対応）", "`Pv`[]"},
        {"timestamp", " この情報が生成されたタイムスタンプ", "`UnixTime`"},
        {"terminal", " 終局の結論（詰み／投了／入玉勝ち）。`resolve_terminal` が設定する", "`TerminalResult` | null"}}},
      {catalogue.type_reference<Pv>(),
       " エンジンの読み筋（PV: Principal Variation）\n\n エンジンが推奨する指し手の順序と評価値を表します。",
       {{"moves", " 読み筋の指し手列", "`Move`[]"},
        {"score", " この読み筋の評価値"},
        {"text", " エンジンからの追加テキスト情報", "string | null"},
        {"terminal", " 読み筋末尾の終局マーカー（`pv ... resign` / `pv ... win`）", "`PvTerminal` | null"}}},
      {catalogue.type_reference<DisplayPv>(),
       " フロントエンド表示用の読み筋（Ki2形式テキスト付き）\n\n"
       " エンジンの読み筋をKi2形式の日本語表記に変換したものを保持します。",
       {{"move_texts", " 読み筋の指し手テキスト列（Ki2形式）\n 例: [\"☗７六歩\", \"☖３四歩\", \"☗２六歩\", ...]",
         "string[]"},
        {"moves",
         " 読み筋の座標付き指し手列（move_texts と同じインデックスで対応）\n"
         " テキスト変換に成功した手のみ。エラーで途中中断した場合は move_texts と同じ要素数。"},
        {"score", " この読み筋の評価値"},
        {"text", " エンジンからの追加テキスト情報（将来用）"},
        {"terminal", " 終局の結論（詰み／投了／入玉勝ち）。先頭の読み筋にのみ設定される"}}},
      {catalogue.type_reference<TerminalResult>(),
       " エンジンの探索が到達した終局の結論\n\n"
       " 「詰み(N手)」「投了(N手)」「入玉勝ち(N手)」の表示と、評価バー・グラフの決定的表示に使う。",
       {{"kind", " 終局の種別", "`TerminalKind`"},
        {"winner", " 勝者（絶対色。先手視点への正規化に依存しないよう色そのものを持つ）", "`Color`"},
        {"plies", " 終局までの手数。0 なら手数を表示しない（＝この局面で即終局）", "integer (u32)"}}},
      {catalogue.type_reference<PvTerminal>(),
       " 読み筋に現れる終局マーカー\n\n"
       " USIエンジンは指し手ではないトークンを読み筋に混ぜてくることがある。\n"
       " 実測: Mikazenta は詰み局面で `info ... score mate -1 ... pv resign` → `bestmove resign` を返す。\n"
       " これを指し手としてパースすると失敗し、探索全体がエラーになるため、マーカーとして切り出す。",
       {{"Resign", " 投了（読み筋をその手数だけ進めた時点の手番側が投了する）"},
        {"Win", " 入玉勝ち宣言（読み筋をその手数だけ進めた時点の手番側が宣言して勝つ）"}}},
      {catalogue.type_reference<TerminalKind>(),
       " 終局の種別",
       {{"Mate", " 詰み"}, {"Resign", " 投了"}, {"DeclarationWin", " 入玉勝ち"}}},
  };
  for (const Expected& e : expected) {
    const json::TypeEntry* entry = catalogue.find(e.ref);
    // Stops the test before the null entry would be dereferenced below.
    ASSERT_NE(entry, nullptr) << e.ref.name;
    // Adds the type's name to failures in the rest of this pass, since the checks are shared by
    // all rows.
    SCOPED_TRACE(entry->name);
    EXPECT_EQ(entry->identity.module, "tavum_lib::shogi::usi");
    EXPECT_EQ(entry->documentation, e.documentation);
    std::vector<std::string> names;
    for (const Member& member : e.members) names.emplace_back(member.name);
    std::vector<std::string> found;
    // Structs carry a record shape with fields; the other rows are enums, and `std::get` in the
    // else branch throws if a type has neither shape.
    if (const auto* record = std::get_if<json::RecordShape>(&entry->shape)) {
      for (const json::FieldEntry& field : record->fields) found.push_back(field.name);
      // Must come before the indexed loop: equal name lists guarantee equal lengths, so
      // `fields[i]` stays in range for every expected member.
      ASSERT_EQ(found, names);
      for (std::size_t i = 0; i < e.members.size(); ++i) {
        EXPECT_EQ(record->fields[i].documentation, e.members[i].documentation) << names[i];
        if (!e.members[i].type.empty()) {
          EXPECT_EQ(json::to_notation(record->fields[i].type), e.members[i].type) << names[i];
        }
      }
    } else {
      const auto& variants = std::get<json::EnumShape>(entry->shape).variants;
      for (const json::VariantEntry& variant : variants) found.push_back(variant.name);
      ASSERT_EQ(found, names);
      for (std::size_t i = 0; i < e.members.size(); ++i) {
        // Variants are checked by name and documentation only; `type` is not consulted for them.
        EXPECT_EQ(variants[i].documentation, e.members[i].documentation) << names[i];
      }
    }
  }
  // EvalScore is handled apart from the table because its shape is a tuple, whose elements are
  // compared by type alone.
  const json::TypeEntry* score = catalogue.find(catalogue.type_reference<EvalScore>());
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->documentation,
            " 局面の評価値\n\n 評価値の数値と種別（CP（センチポーン）またはMate（詰み））を保持します。");
  std::vector<std::string> elements;
  for (const json::TypeExpr& element : std::get<json::TupleShape>(score->shape).elements) {
    elements.push_back(json::to_notation(element));
  }
  // The order matches the JSON form, number first and kind second, as in `[-315,"CpLowerbound"]`.
  EXPECT_EQ(elements, (std::vector<std::string>{"integer (i32)", "`ScoreKind`"}));
}

}  // namespace search_info_test
}  // namespace
}  // namespace usi
