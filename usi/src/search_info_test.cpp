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

}  // namespace
}  // namespace usi
