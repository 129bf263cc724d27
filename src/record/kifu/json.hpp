// The JSON text forms of the record's types, written compactly with object keys in field order and every
// absent value as null, and read back with the reader's exact error texts ("missing field `comment`",
// "unknown variant `resign`, expected one of `Resign`, …"), to which the line and column are added.
//
//   std::string text = kifu::to_json(game_rules);
//   auto rules = kifu::from_json<GameRules>(R"({"impasse_rule":"Points27"})");
//
// A whole record goes through `Kifu::serialize` and `Kifu::from_json`, which add the record's checks.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "src/record/kifu/types.hpp"

namespace tavum::shogi::kifu {

// Defined for KifuTime, GameResult, GameEndReason, GameEnd, KifuAction, KifuNode, RawStartPosition,
// KingDisplaySetting, GameInfo, Handicap, TimeControl, ImpasseRule, GameRules, ReviewAnalysis,
// GameSideAnalysis, NodeAnalysis, RawKifu and usi::SearchInfo.
template <typename T>
std::string to_json(const T& value);

template <typename T>
std::expected<T, std::string> from_json(std::string_view text);

}  // namespace tavum::shogi::kifu
