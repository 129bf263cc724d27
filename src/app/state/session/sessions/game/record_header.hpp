// The header a finished game leaves in its record, so that the record can be filed as it is: the
// players by the names the game shows ("エンジン: Tavum Engine v1", "人間"), the handicap, when the
// game started and ended ("2026/12/18 10:00:00"), and its time control in the words KIF headers use
// ("持ち時間：各10分", "秒読み：30秒", or "持ち時間：各5分（1手ごとに10秒加算）").
//
//   kifu.set_game_info(game_record_info(config, kifu.game_info(), std::chrono::system_clock::now()));
//   // … the game is played …
//   note_game_end_time(info, std::chrono::system_clock::now());
#pragma once

#include <chrono>
#include <string>

#include "src/app/state/session/types/game.hpp"
#include "src/record/kifu/types.hpp"

namespace tavum::app::state::session::sessions::game {

// The name a human side is filed under.
inline constexpr std::string_view kHumanPlayerName = "人間";

// "エンジン: <profile name>", as the game shows an engine side.
std::string engine_player_name(const GameEngineConfig& engine);

// "YYYY/MM/DD HH:MM:SS" in local time.
std::string kif_date_time(std::chrono::system_clock::time_point time);
// "10分", "1時間30分", "30秒", "1分30秒"; "0秒" for nothing.
std::string kif_duration(std::uint64_t millis);

// `base` (the handicap the start already set) with the players, 開始日時 and the time control.
tavum::shogi::kifu::GameInfo game_record_info(const GameConfig& config, tavum::shogi::kifu::GameInfo base,
                                              std::chrono::system_clock::time_point start);
void note_game_end_time(tavum::shogi::kifu::GameInfo& info, std::chrono::system_clock::time_point end);

}  // namespace tavum::app::state::session::sessions::game
