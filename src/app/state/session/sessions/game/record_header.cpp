/*
 * Fills the header fields of a game record from the game's configuration and the wall clock.
 * `game_record_info` runs at the start and sets the players, the start time and the time control
 * on top of the given base; `note_game_end_time` later adds the end time to the same header. Both
 * format dates through `kif_date_time`, and the time control is worded through `kif_duration`.
 * Entries without a value are left out instead of being written empty.
 */
#include "src/app/state/session/sessions/game/record_header.hpp"

#include <fmt/format.h>

#include <ctime>

namespace tavum::app::state::session::sessions::game {

namespace {

using tavum::shogi::kifu::GameInfo;
using tavum::shogi::kifu::TimeControl;

// The player type decides, not the configuration: a human side keeps the human name even if an
// engine is configured for it, and an engine side without one gets the bare word.
std::string player_name(PlayerType type, const std::optional<GameEngineConfig>& engine) {
  if (type == PlayerType::Engine && engine) return engine_player_name(*engine);
  return std::string(type == PlayerType::Engine ? "エンジン" : kHumanPlayerName);
}

std::string side_time(std::uint64_t millis, bool unlimited) { return unlimited ? "なし" : kif_duration(millis); }

// "各10分" when both sides have the same, else both named: "先手10分、後手5分" (下手/上手 in handicap).
std::string main_time(const TimeControl& control, bool handicap) {
  // The sides are compared as formatted text, so differences below a second vanish: 600,000 and
  // 600,999 ms both read "10分" and give "各10分".
  const std::string black = side_time(control.black_time_ms.millis, control.black_unlimited);
  const std::string white = side_time(control.white_time_ms.millis, control.white_unlimited);
  if (black == white) return control.black_unlimited ? black : "各" + black;
  return fmt::format("{}{}、{}{}", handicap ? "下手" : "先手", black, handicap ? "上手" : "後手", white);
}

}  // namespace

std::string engine_player_name(const GameEngineConfig& engine) { return "エンジン: " + engine.profile_name.text(); }

std::string kif_date_time(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  // An empty text stands for a time that cannot be converted; both callers then leave their entry
  // out.
  if (::localtime_r(&seconds, &local) == nullptr) return {};
  return fmt::format("{:04}/{:02}/{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec);
}

// Fractions of a second are cut off and units of zero are skipped: 3,605,000 ms is 3605 s, so 1
// hour, 0 minutes and 5 seconds, giving "1時間5秒".
std::string kif_duration(std::uint64_t millis) {
  const std::uint64_t total = millis / 1000;
  const std::uint64_t hours = total / 3600;
  const std::uint64_t minutes = total % 3600 / 60;
  const std::uint64_t seconds = total % 60;
  std::string text;
  if (hours > 0) text += fmt::format("{}時間", hours);
  if (minutes > 0) text += fmt::format("{}分", minutes);
  if (seconds > 0 || text.empty()) text += fmt::format("{}秒", seconds);
  return text;
}

GameInfo game_record_info(const GameConfig& config, GameInfo base, std::chrono::system_clock::time_point start) {
  GameInfo info = std::move(base);
  // A base without a handicap is treated as an even game, which selects 先手/後手 for the sides.
  const bool handicap = info.handicap && *info.handicap != tavum::shogi::kifu::Handicap::Hirate;
  info.black_player = player_name(config.players.black, config.black_engine);
  info.white_player = player_name(config.players.white, config.white_engine);
  if (const std::string started = kif_date_time(start); !started.empty()) info.others["開始日時"] = started;
  if (const auto& control = config.time_control) {
    std::string time = main_time(*control, handicap);
    // An increment of zero is worded like none at all; the byoyomi below follows the same rule.
    if (control->increment_ms && control->increment_ms->millis > 0) {
      time += fmt::format("（1手ごとに{}加算）", kif_duration(control->increment_ms->millis));
    }
    info.others["持ち時間"] = std::move(time);
    if (control->byoyomi_ms && control->byoyomi_ms->millis > 0) {
      info.others["秒読み"] = kif_duration(control->byoyomi_ms->millis);
    }
  }
  return info;
}

void note_game_end_time(GameInfo& info, std::chrono::system_clock::time_point end) {
  if (const std::string ended = kif_date_time(end); !ended.empty()) info.others["終了日時"] = ended;
}

}  // namespace tavum::app::state::session::sessions::game
