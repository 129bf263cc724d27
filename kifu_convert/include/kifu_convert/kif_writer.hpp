// The KIF writer: a `JsonKifuFormat` as KIF text (header lines, the start position as a handicap
// line or a board diagram, the move table with times and comments, then the variations).
//
//   std::string text = kifu_convert::jkf_to_kif(record);  // LF line ends, UTF-8
//
// Output is deterministic: the "tavum-data" header line comes first, the other header lines follow
// in byte order of their keys. A header key or value cannot break the file: CR and LF become spaces
// and "：" in a key becomes ":". Forks of one entry are written in their own order, so that reading
// the text back nests them into the same order of alternatives.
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
