// KIF export: a `Kifu` as KIF text, and that text as the bytes of a file.
//
//   auto text = tavum::shogi::converter::export_kif(kifu);   // or a JkfExportError
//   auto file = tavum::shogi::converter::encode_kif_for_file(*text, "kif");  // Shift_JIS when it can
//
// Besides the visible record, the text carries the whole `Kifu` in the "tavum-data" header line:
// "1;" and the Base64 of the raw-deflated `Kifu::serialize` JSON. Reading the file back restores from
// it what KIF cannot hold (node ids, analyses, remaining times, rules, exact game-end reasons).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "kifu_convert/jkf.hpp"
#include "src/record/kifu/kifu.hpp"

namespace tavum::shogi::converter {

struct JkfExportError {
  enum class Kind : std::uint8_t { DataSerializationFailed, InvalidNodeTree, JsonSerializeFailed };
  Kind kind = Kind::InvalidNodeTree;
  // The message (DataSerializationFailed, JsonSerializeFailed) or the reason (InvalidNodeTree).
  std::string detail;

  // "JKF conversion failed", whatever the variant.
  std::string_view display() const { return "JKF conversion failed"; }
  friend bool operator==(const JkfExportError&, const JkfExportError&) = default;
};

struct EncodedKif {
  std::string bytes;
  // A text for a .kif file held characters Shift_JIS cannot represent and was written as UTF-8.
  bool utf8_fallback = false;
};

// The Japanese handicap names of the "手合割" header ("平手", "香落ち", … "その他").
std::string_view handicap_japanese_name(kifu::Handicap handicap);

// The "tavum-data" value of the record: "1;" and the Base64 of the deflated record JSON.
std::expected<std::string, JkfExportError> tavum_data_value(const kifu::Kifu& kifu);

std::expected<kifu_convert::JsonKifuFormat, JkfExportError> kifu_to_jkf(const kifu::Kifu& kifu);
std::expected<std::string, JkfExportError> export_kif(const kifu::Kifu& kifu);

// Shift_JIS for the extension "kif" (any ASCII case) unless a character does not map; then UTF-8
// with the first line "#KIF version=2.0 encoding=UTF-8" unless the text already starts with "#KIF".
// Every other extension, or none, gives UTF-8 unchanged.
EncodedKif encode_kif_for_file(std::string_view text, std::optional<std::string_view> extension);

}  // namespace tavum::shogi::converter
