// The formats of record text the converters read, with the short names that log records show.
//
//   tavum::json::serialize(KifuFormat::Ki2);   // "Ki2"
//   kifu_format_display_text(KifuFormat::Ki2); // "KI2"
#pragma once

#include <cstdint>
#include <string_view>

#include "tavum_json/describe.hpp"

namespace tavum::shogi::converter {

// Unknown stands for a text whose format could not be told; no converter reads it.
enum class KifuFormat : std::uint8_t { Kif, Ki2, Csa, Jkf, Sfen, Unknown };

// "KIF", "KI2", "CSA", "JKF", "SFEN", "Unknown".
std::string_view kifu_format_display_text(KifuFormat format);

inline auto describe(tavum::json::type_tag<KifuFormat>) {
  namespace json = tavum::json;
  return json::unit_enum<KifuFormat>(
      {"KifuFormat", "tavum_lib::shogi::converter", " 棋譜形式"}, json::unit("Kif", " KIF形式"),
      json::unit("Ki2", " KI2形式（移動先のみの記譜、インポートのみ対応）"), json::unit("Csa", " CSA形式"),
      json::unit("Jkf", " JKF（JSON Kifu Format）形式"), json::unit("Sfen", " SFEN形式"),
      json::unit("Unknown", " 不明な形式"));
}

}  // namespace tavum::shogi::converter
