// The KIF writer: a `JsonKifuFormat` as KIF text (header lines, the start position as a handicap
// line or a board diagram, the move table with times and comments, then the variations).
//
//   std::string text = kifu_convert::jkf_to_kif(record);  // LF line ends, UTF-8
//
// Output is deterministic: the "tavum-data" header line comes first, then 開始日時, 終了日時, 棋戦, 戦型,
// 場所, 持ち時間, 秒読み, the one 手合割 line (the start position's own when there is one), 先手 or 下手,
// 後手 or 上手, and the other header lines in byte order of their keys. A main line that ends the game
// closes with its "まで…" line ("まで77手で先手の勝ち", a handicap game's "…下手の勝ち", "まで10手で中断").
// A header key or value cannot break the file: CR and LF become spaces and "：" in a key becomes ":".
// Forks of one entry are written in their own order, so that reading the text back nests them into
// the same order of alternatives.
#pragma once

#include <string>

#include "kifu_convert/jkf.hpp"

namespace kifu_convert {

// The header key that carries the whole application record alongside the visible text.
inline constexpr std::string_view kTavumDataKey = "tavum-data";

// The record as KIF text. The record's first entry is the start entry; an entry after it holding
// neither a move nor a special is skipped.
std::string jkf_to_kif(const JsonKifuFormat& record);

}  // namespace kifu_convert
