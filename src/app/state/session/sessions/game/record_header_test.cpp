/*
 * Checks the record header at three levels: the wording of durations, the fields filled in for
 * several kinds of game, and the text of an exported record. The middle test runs a table of
 * configurations through the start and end calls in the order a game makes them. The last one
 * passes the finished header through the KIF exporter, so it also covers how the entries are
 * written out.
 */
#include "src/app/state/session/sessions/game/record_header.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "src/record/converter/kif.hpp"
#include "src/record/core/sfen.hpp"

namespace tavum::app::state::session::sessions::game {
namespace {
namespace record_header_test {

using tavum::shogi::kifu::GameInfo;
using tavum::shogi::kifu::Handicap;
using tavum::shogi::kifu::TimeControl;
using tavum::util::time::DurationMS;

// Only the profile name is set, as the header takes nothing else from an engine's configuration.
GameEngineConfig engine_named(std::string name) {
  GameEngineConfig engine;
  engine.profile_name = std::move(name);
  return engine;
}

TEST(GameRecordHeader, DurationsInTheWordsOfKifHeaders) {
  // The 999 ms case pins rounding down, and the whole minutes and hours pin that units of zero are
  // dropped.
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {0, "0秒"},           {999, "0秒"},          {30'000, "30秒"},         {90'000, "1分30秒"},
      {600'000, "10分"},    {3'600'000, "1時間"},  {5'400'000, "1時間30分"}, {3'661'000, "1時間1分1秒"},
  };
  for (const auto& [millis, text] : cases)
    EXPECT_EQ(kif_duration(millis), text) << millis;
}

TEST(GameRecordHeader, AFinishedGameNamesItsPlayersDatesAndTimeControl) {
  // One game and the header expected for it. An empty `main_time` or `byoyomi` means that the
  // entry must be absent, not that it is blank.
  struct Case {
    std::string_view name;
    GamePlayers players;
    std::optional<TimeControl> control;
    std::optional<Handicap> handicap;
    std::string black;
    std::string white;
    std::optional<std::string> main_time;
    std::optional<std::string> byoyomi;
  };
  const auto control = [](std::uint64_t black, std::uint64_t white, std::optional<std::uint64_t> byoyomi,
                          std::optional<std::uint64_t> increment) {
    // The last two fields are increment and byoyomi, in that order; they start empty and are set
    // by name, so the lambda's reversed parameter order does no harm.
    TimeControl c{DurationMS{black}, DurationMS{white}, std::nullopt, std::nullopt};
    if (byoyomi) c.byoyomi_ms = DurationMS{*byoyomi};
    if (increment) c.increment_ms = DurationMS{*increment};
    return c;
  };
  const std::vector<Case> cases = {
      {"human against engine, byoyomi",
       {PlayerType::Human, PlayerType::Engine}, control(600'000, 600'000, 30'000, std::nullopt), Handicap::Hirate,
       "人間", "エンジン: Tavum Engine v1", "各10分", "30秒"},
      {"engine against human, increment",
       {PlayerType::Engine, PlayerType::Human}, control(300'000, 300'000, std::nullopt, 10'000), Handicap::Hirate,
       "エンジン: Tavum Engine v1", "人間", "各5分（1手ごとに10秒加算）", std::nullopt},
      {"a handicap with different times",
       {PlayerType::Human, PlayerType::Human}, control(3'600'000, 1'800'000, 60'000, std::nullopt), Handicap::DroppedKA,
       "人間", "人間", "下手1時間、上手30分", "1分"},
      {"no time limit", {PlayerType::Human, PlayerType::Human}, std::nullopt, std::nullopt, "人間", "人間",
       std::nullopt, std::nullopt},
  };
  const auto start = std::chrono::system_clock::now();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameConfig config;
    config.players = c.players;
    config.time_control = c.control;
    // Both sides get an engine even where a human plays, which shows that the player type alone
    // picks the name.
    config.black_engine = engine_named("Tavum Engine v1");
    config.white_engine = engine_named("Tavum Engine v1");
    GameInfo base;
    base.handicap = c.handicap;
    GameInfo info = game_record_info(config, base, start);
    // The end is derived from the start instead of read from the clock: the header resolves only
    // whole seconds, and two readings in a row would usually give equal texts.
    note_game_end_time(info, start + std::chrono::minutes(42));
    EXPECT_EQ(info.black_player, c.black);
    EXPECT_EQ(info.white_player, c.white);
    // The handicap comes from the base and has to pass through unchanged, including when it is
    // unset.
    EXPECT_EQ(info.handicap, c.handicap);
    // Only the shape is checked, because the digits depend on the time zone of the machine.
    const std::regex date(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})");
    EXPECT_TRUE(std::regex_match(info.others["開始日時"], date)) << info.others["開始日時"];
    EXPECT_TRUE(std::regex_match(info.others["終了日時"], date)) << info.others["終了日時"];
    EXPECT_NE(info.others["開始日時"], info.others["終了日時"]);
    // Looks the key up with `find`, since indexing would insert a missing entry and hide the
    // difference between absent and empty.
    const auto value = [&](const char* key) -> std::optional<std::string> {
      auto found = info.others.find(key);
      return found == info.others.end() ? std::nullopt : std::optional(found->second);
    };
    EXPECT_EQ(value("持ち時間"), c.main_time);
    EXPECT_EQ(value("秒読み"), c.byoyomi);
  }
}

TEST(GameRecordHeader, TheSavedRecordNamesBothPlayersItsDatesAndItsTimeControl) {
  GameConfig config;
  config.players = {PlayerType::Human, PlayerType::Engine};
  config.white_engine = engine_named("Tavum Engine v1");
  config.time_control = TimeControl{DurationMS{600'000}, DurationMS{600'000}, std::nullopt, DurationMS{30'000}};
  // The record has no moves, so the exported text is essentially the header and the heading of the
  // move list.
  shogi::kifu::Kifu kifu{shogi::BoardSfen()};
  GameInfo base;
  base.handicap = Handicap::Hirate;
  GameInfo info = game_record_info(config, base, std::chrono::system_clock::now());
  note_game_end_time(info, std::chrono::system_clock::now());
  kifu.set_game_info(info);
  const std::string text = *shogi::converter::export_kif(kifu);
  // Fixes the order of the lines as well as their content, from the tavum-data line down to the
  // move heading. The dates may be anything non-empty, and because the pattern is searched for,
  // text before and after it is allowed.
  const std::regex header(
      "tavum-data：[^\\n]*\\n開始日時：[^\\n]+\\n終了日時：[^\\n]+\\n持ち時間：各10分\\n秒読み：30秒\\n手合割：平手\\n"
      "先手：人間\\n後手：エンジン: Tavum Engine v1\\n手数");
  EXPECT_TRUE(std::regex_search(text, header)) << text;
}

}  // namespace record_header_test
}  // namespace
}  // namespace tavum::app::state::session::sessions::game
