// The conversion of a `JsonKifuFormat` into the kifu model's `Kifu`, the last step of every record
// import but SFEN.
//
//   auto kifu = tavum::shogi::converter::jkf::jkf_to_kifu(std::move(record));
//   if (!kifu) log(kifu.error().debug());  // TreeConstruction { reason: "…" }
//
// When the header carries "tavum-data" (written by the KIF export), the whole record is restored
// from it and reconciled with the visible entries: the visible moves, comments, move times and
// header win; node ids, analyses, remaining times, rules and game-end reasons come from the copy.
// A copy that cannot be used at any step is ignored with a warning and the plain conversion stands.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kifu_convert/jkf.hpp"
#include "src/record/kifu/kifu.hpp"

namespace tavum::shogi::converter::jkf {

struct JkfImportError {
  enum class Kind : std::uint8_t {
    InvalidSfen,
    InvalidCoordinate,
    InvalidPieceKind,
    UnknownHandicap,
    TreeConstruction,
    DataDeserializationFailed,
    DataHashMismatch,
    JsonParseFailed,
  };
  Kind kind = Kind::TreeConstruction;
  // The variant's one text field (sfen, kind, handicap, reason or message); `expected` for
  // DataHashMismatch.
  std::string text;
  std::string actual;  // DataHashMismatch
  std::uint8_t x = 0;  // InvalidCoordinate
  std::uint8_t y = 0;

  static JkfImportError tree_construction(std::string reason) {
    return {Kind::TreeConstruction, std::move(reason), {}, 0, 0};
  }
  static JkfImportError data_deserialization_failed(std::string message) {
    return {Kind::DataDeserializationFailed, std::move(message), {}, 0, 0};
  }
  static JkfImportError invalid_coordinate(std::uint8_t x, std::uint8_t y) {
    return {Kind::InvalidCoordinate, {}, {}, x, y};
  }

  // The debug form the logs show: `TreeConstruction { reason: "…" }`, `InvalidCoordinate { x: 0, y: 5 }`.
  std::string debug() const;
  friend bool operator==(const JkfImportError&, const JkfImportError&) = default;
};

// The exact handicap name of a "手合割" value ("平手", "香落ち", … "その他"), nothing trimmed.
std::optional<kifu::Handicap> handicap_from_name(std::string_view name);

kifu::GameInfo game_info_from_header(const std::unordered_map<std::string, std::string>& header,
                                     const std::optional<kifu_convert::Initial>& initial);

std::expected<kifu::Kifu, JkfImportError> jkf_to_kifu(kifu_convert::JsonKifuFormat record);

}  // namespace tavum::shogi::converter::jkf
