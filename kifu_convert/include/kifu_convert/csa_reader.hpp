// The CSA reader: a record in the CSA standard format of computer shogi (versions 2 to 2.2, and the
// older files without a version line) parsed into its own small record, converted to JKF and
// normalised.
//
//   auto record = kifu_convert::read_csa_text("V2.2\nN+A\nN-B\nPI\n+\n+7776FU,T3\n%TORYO\n");
//   // record->header["先手"] == "A"; moves: start entry, ７六歩 with 3 seconds, TORYO
//
// The parsed record keeps the fields as written; `csa_record_to_jkf` turns them into JKF values.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kifu_convert/convert_error.hpp"
#include "kifu_convert/jkf.hpp"
#include "kifu_convert/read_report.hpp"

namespace kifu_convert {

enum class CsaColor : std::uint8_t { Black, White };  // "+" and "-"

// The piece codes "FU" … "RY" in the order of `Kind`, then "AL" (all remaining pieces).
enum class CsaPiece : std::uint8_t { Fu, Ky, Ke, Gi, Ki, Ka, Hi, Ou, To, Ny, Nk, Ng, Um, Ry, Al };

// File and rank as written, each 0 to 9; file 0 and rank 0 stand for the hand.
struct CsaSquare {
  std::uint8_t file = 0;
  std::uint8_t rank = 0;
  friend bool operator==(const CsaSquare&, const CsaSquare&) = default;
};

struct CsaCell {
  CsaColor color = CsaColor::Black;
  CsaPiece piece = CsaPiece::Fu;
  friend bool operator==(const CsaCell&, const CsaCell&) = default;
};

struct CsaPlacement {
  CsaColor color = CsaColor::Black;
  CsaSquare square;
  CsaPiece piece = CsaPiece::Fu;
  friend bool operator==(const CsaPlacement&, const CsaPlacement&) = default;
};

struct CsaRemoval {
  CsaSquare square;
  CsaPiece piece = CsaPiece::Fu;
  friend bool operator==(const CsaRemoval&, const CsaRemoval&) = default;
};

// rows[rank − 1][j] is the cell of file 9 − j ("P1" … "P9" list files 9 down to 1).
using CsaBoardRows = std::array<std::array<std::optional<CsaCell>, 9>, 9>;

struct CsaPosition {
  std::optional<CsaBoardRows> rows;  // "P1" … "P9"
  std::vector<CsaRemoval> removed;   // "PI" and the squares it names
  std::vector<CsaPlacement> added;   // "P+" and "P-"; square 00 is the hand
  CsaColor side_to_move = CsaColor::Black;
  friend bool operator==(const CsaPosition&, const CsaPosition&) = default;
};

struct CsaMove {
  CsaColor color = CsaColor::Black;
  CsaSquare from;  // 00 for a drop
  CsaSquare to;
  CsaPiece piece = CsaPiece::Fu;  // the piece after the move
  friend bool operator==(const CsaMove&, const CsaMove&) = default;
};

// "%TORYO" … "%ERROR", in the order of `Special`.
using CsaSpecial = Special;

struct CsaAction {
  std::variant<CsaMove, CsaSpecial> action;
  std::optional<std::uint32_t> seconds;  // "T": the time spent
  friend bool operator==(const CsaAction&, const CsaAction&) = default;
};

struct CsaClock {
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  friend bool operator==(const CsaClock&, const CsaClock&) = default;
};

struct CsaDateTime {
  std::uint32_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::optional<CsaClock> time;
  friend bool operator==(const CsaDateTime&, const CsaDateTime&) = default;
};

struct CsaTimeLimit {
  std::uint32_t main_seconds = 0;
  std::uint32_t byoyomi_seconds = 0;
  friend bool operator==(const CsaTimeLimit&, const CsaTimeLimit&) = default;
};

struct CsaRecord {
  std::optional<std::string> black_name;   // "N+"
  std::optional<std::string> white_name;   // "N-"
  std::optional<std::string> event;        // "$EVENT:"
  std::optional<std::string> site;         // "$SITE:"
  std::optional<std::string> opening;      // "$OPENING:"
  std::optional<CsaDateTime> start_time;   // "$START_TIME:"
  std::optional<CsaDateTime> end_time;     // "$END_TIME:"
  std::optional<CsaTimeLimit> time_limit;  // "$TIME_LIMIT:"
  CsaPosition start;
  std::vector<CsaAction> moves;
  friend bool operator==(const CsaRecord&, const CsaRecord&) = default;
};

// The parser's refusal, `CsaParseError`, is in convert_error.hpp: a `ConvertError` carries it.
// Parses the first record of the text (a line "/" ends it). Comments, the version line and unknown
// "$" entries are skipped; a line of any other unknown form, a malformed move, board row or position
// line, or a position line after the first move is refused.
std::expected<CsaRecord, CsaParseError> parse_csa_record(std::string_view text);

// The start position as JKF, always the preset OTHER with data. "AL" gives the noted side every
// piece still unaccounted for, on top of the hand pieces listed for it.
Initial csa_position_to_initial(const CsaPosition& position);

// The header, the start position and one entry per action, as written (not normalised).
std::expected<JsonKifuFormat, ConvertError> csa_record_to_jkf(const CsaRecord& record);

// Parse, convert, add a closing special found only in the text, normalise. `report`, when given,
// names the first move line of a later record ("/" separates records), which is not read.
std::expected<JsonKifuFormat, ConvertError> read_csa_text(std::string_view text, ReadReport* report = nullptr);

}  // namespace kifu_convert
