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
#include <variant>

#include "kifu_convert/jkf.hpp"
#include "src/record/kifu/kifu.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::shogi::converter::jkf {

inline constexpr std::string_view kJkfImportModule = "tavum_lib::shogi::converter::jkf";

struct JkfImportErrorKinds {
  struct InvalidSfen {
    std::string sfen;
    friend bool operator==(const InvalidSfen&, const InvalidSfen&) = default;
  };
  struct InvalidCoordinate {
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    friend bool operator==(const InvalidCoordinate&, const InvalidCoordinate&) = default;
  };
  struct InvalidPieceKind {
    std::string kind;
    friend bool operator==(const InvalidPieceKind&, const InvalidPieceKind&) = default;
  };
  struct UnknownHandicap {
    std::string handicap;
    friend bool operator==(const UnknownHandicap&, const UnknownHandicap&) = default;
  };
  struct TreeConstruction {
    std::string reason;
    friend bool operator==(const TreeConstruction&, const TreeConstruction&) = default;
  };
  struct DataDeserializationFailed {
    std::string message;
    friend bool operator==(const DataDeserializationFailed&, const DataDeserializationFailed&) = default;
  };
  struct DataHashMismatch {
    std::string expected;
    std::string actual;
    friend bool operator==(const DataHashMismatch&, const DataHashMismatch&) = default;
  };
  struct JsonParseFailed {
    std::string message;
    friend bool operator==(const JsonParseFailed&, const JsonParseFailed&) = default;
  };
  using Variant = std::variant<InvalidSfen, InvalidCoordinate, InvalidPieceKind, UnknownHandicap, TreeConstruction,
                               DataDeserializationFailed, DataHashMismatch, JsonParseFailed>;
};

// Its debug text is the form the logs show: `TreeConstruction { reason: "…" }`,
// `InvalidCoordinate { x: 0, y: 5 }`.
class JkfImportError : public tavum::json::OneOf<JkfImportError, JkfImportErrorKinds> {
 public:
  using OneOf::OneOf;
  // As the readers make it before they fill it in (an import error that holds this one).
  JkfImportError() : OneOf(TreeConstruction{}) {}
  static JkfImportError tree_construction(std::string reason) {
    return JkfImportError(TreeConstruction{std::move(reason)});
  }
  static JkfImportError data_deserialization_failed(std::string message) {
    return JkfImportError(DataDeserializationFailed{std::move(message)});
  }
  static JkfImportError invalid_coordinate(std::uint8_t x, std::uint8_t y) {
    return JkfImportError(InvalidCoordinate{x, y});
  }
  static JkfImportError json_parse_failed(std::string message) {
    return JkfImportError(JsonParseFailed{std::move(message)});
  }
};

inline auto describe(tavum::json::type_tag<JkfImportError>) {
  namespace json = tavum::json;
  using E = JkfImportError;
  return json::variants<E>(
      {"JkfImportError", kJkfImportModule, ""},
      json::struct_variant<E::InvalidSfen>("InvalidSfen", json::field("sfen", &E::InvalidSfen::sfen)),
      json::struct_variant<E::InvalidCoordinate>("InvalidCoordinate", json::field("x", &E::InvalidCoordinate::x),
                                                 json::field("y", &E::InvalidCoordinate::y)),
      json::struct_variant<E::InvalidPieceKind>("InvalidPieceKind", json::field("kind", &E::InvalidPieceKind::kind)),
      json::struct_variant<E::UnknownHandicap>("UnknownHandicap",
                                               json::field("handicap", &E::UnknownHandicap::handicap)),
      json::struct_variant<E::TreeConstruction>("TreeConstruction",
                                                json::field("reason", &E::TreeConstruction::reason)),
      json::struct_variant<E::DataDeserializationFailed>(
          "DataDeserializationFailed", json::field("message", &E::DataDeserializationFailed::message)),
      json::struct_variant<E::DataHashMismatch>("DataHashMismatch",
                                                json::field("expected", &E::DataHashMismatch::expected),
                                                json::field("actual", &E::DataHashMismatch::actual)),
      json::struct_variant<E::JsonParseFailed>("JsonParseFailed", json::field("message", &E::JsonParseFailed::message)));
}

// The exact handicap name of a "手合割" value ("平手", "香落ち", … "その他"), nothing trimmed.
std::optional<kifu::Handicap> handicap_from_name(std::string_view name);

kifu::GameInfo game_info_from_header(const std::unordered_map<std::string, std::string>& header,
                                     const std::optional<kifu_convert::Initial>& initial);

std::expected<kifu::Kifu, JkfImportError> jkf_to_kifu(kifu_convert::JsonKifuFormat record);

}  // namespace tavum::shogi::converter::jkf

// Converters compiled once, in jkf_import.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::shogi::converter::jkf::JkfImportError);
