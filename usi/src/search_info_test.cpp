#include "usi/search_info.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tavum_json/json.hpp"

namespace usi {
namespace {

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

constexpr std::string_view kFullReport =
    R"({"depth":12,"seldepth":20,"currmove":{"Normal":{"from":{"inner":60},"to":{"inner":59},"promote":false}},)"
    R"("nodes":123456,"nps":1000000,"score":[-315,"CpLowerbound"],"time":1500,"hashfull":3,)"
    R"("pv":[{"moves":[{"Drop":{"to":{"inner":40},"piece_type":"Pawn"}}],"score":[7,"MateExact"],"text":"P*5e",)"
    R"("terminal":null}],"timestamp":1700000000123,"terminal":{"kind":"Mate","winner":"White","plies":7}})";

TEST(SearchInfoTest, WritesEveryKeyInOrderAndReadsItBack) {
  EXPECT_EQ(*tavum::json::serialize(full_report()), kFullReport);
  EXPECT_EQ(*tavum::json::deserialize<SearchInfo>(kFullReport), full_report());

  SearchInfo empty;
  EXPECT_EQ(
      *tavum::json::serialize(empty),
      R"({"depth":null,"seldepth":null,"currmove":null,"nodes":null,"nps":null,"score":null,"time":null,)"
      R"("hashfull":null,"pv":[],"timestamp":0,"terminal":null})");
}

std::string read(std::string_view text) {
  auto info = tavum::json::deserialize<SearchInfo>(text);
  return info ? "ok" : info.error().message;
}

TEST(SearchInfoTest, ReadsStoredReports) {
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
  EXPECT_EQ(read(R"({"pv":[],"timestamp":5,"terminal":{"kind":{"Resign":null},"winner":"Black","plies":1}})"),
            "ok");
  EXPECT_EQ(read(R"({"pv":[],"timestamp":5,"time":-1})"), "invalid value: integer `-1`, expected u64");
}

TEST(SearchInfoTest, ReadingRules) {
  EXPECT_EQ(read(R"({"pv":[],"timestamp":0,"depth":1,"depth":2})"), "duplicate field `depth`");
  EXPECT_EQ(read(R"({"depth":5})"), "missing field `pv`");
  EXPECT_EQ(read(R"({"pv":[{"score":null}],"timestamp":0})"), "missing field `moves`");
  EXPECT_EQ(read(R"({"pv":[],"timestamp":0,"terminal":{"kind":"Mate","winner":"White"}})"), "missing field `plies`");
  EXPECT_EQ(read(R"({"pv":[],"timestamp":0,"depth":-1})"), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(read(R"([null,null,null,null,null,null,null,null,[],7,null])"), "ok");
  EXPECT_NE(read(R"([null,null,null,null,null,null,null,null,[],7,null,null])"), "ok");
  EXPECT_EQ(read(R"({"pv":[[[],null,null,"Win"]],"timestamp":0})"), "ok");
  EXPECT_EQ(read(R"({"pv":[[[],null,null]],"timestamp":0})"), "invalid length 3, expected struct Pv with 4 elements");

  auto fresh = tavum::json::deserialize<SearchInfo>(R"({"pv":[],"timestamp":0})");
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(fresh->depth, std::nullopt);
  EXPECT_EQ(fresh->terminal, std::nullopt);

  for (std::string_view form : {R"("Resign")", R"({"Resign":null})"}) {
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
    void (*apply)(SearchInfo&);
    bool equal;
  };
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
    SearchInfo changed = base;
    c.apply(changed);
    EXPECT_EQ(changed == base, c.equal) << c.change;
  }
}

}  // namespace
}  // namespace usi
