// The JSON kifu format (JKF): the one intermediate form of every record reader and writer.
//
// A record is a header, an optional start position and the main line of move entries; variations
// nest inside the entry they branch from. The types are plain values with public fields, built
// field by field by their producers.
//
//   kifu_convert::JsonKifuFormat record;
//   record.moves.emplace_back();  // the start entry: comments before the first move
//   kifu_convert::MoveFormat& first = record.moves.emplace_back();
//   first.move = kifu_convert::MoveMoveFormat{.color = kifu_convert::JkfColor::Black,
//                                             .from = kifu_convert::PlaceFormat{7, 7},
//                                             .to = kifu_convert::PlaceFormat{7, 6},
//                                             .piece = kifu_convert::Kind::Fu};
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kifu_convert {

// The side of a JKF value: 0 is Black (先手), 1 is White (後手). Written as a number in JSON.
enum class JkfColor : std::uint8_t { Black = 0, White = 1 };

constexpr JkfColor opposite(JkfColor color) {
  return color == JkfColor::Black ? JkfColor::White : JkfColor::Black;
}

// Piece kinds, in the order of their JKF names "FU" … "RY".
enum class Kind : std::uint8_t { Fu, Ky, Ke, Gi, Ki, Ka, Hi, Ou, To, Ny, Nk, Ng, Um, Ry };
inline constexpr std::size_t kKindCount = 14;

// The official notation's words that single out one of several like pieces (左 直 右 上 寄 引 …打).
enum class Relative : std::uint8_t { L, C, R, U, M, D, LU, LM, LD, RU, RM, RD, H };
inline constexpr std::size_t kRelativeCount = 13;

// Game ends and other events that stand in place of a move.
enum class Special : std::uint8_t {
  Toryo,               // "TORYO"
  Chudan,              // "CHUDAN"
  Sennichite,          // "SENNICHITE"
  TimeUp,              // "TIME_UP"
  IllegalMove,         // "ILLEGAL_MOVE"
  BlackIllegalAction,  // "+ILLEGAL_ACTION"
  WhiteIllegalAction,  // "-ILLEGAL_ACTION"
  Jishogi,             // "JISHOGI"
  Kachi,               // "KACHI"
  Hikiwake,            // "HIKIWAKE"
  Matta,               // "MATTA"
  Tsumi,               // "TSUMI"
  Fuzumi,              // "FUZUMI"
  Error,               // "ERROR"
};
inline constexpr std::size_t kSpecialCount = 14;

// Named start positions; value i is value i of the kifu model's handicap list.
enum class Preset : std::uint8_t {
  Hirate,  // "HIRATE"
  Ky,      // "KY"
  KyR,     // "KY_R"
  Ka,      // "KA"
  Hi,      // "HI"
  Hiky,    // "HIKY"
  Two,     // "2"
  Three,   // "3"
  Four,    // "4"
  Five,    // "5"
  FiveL,   // "5_L"
  Six,     // "6"
  SevenL,  // "7_L"
  SevenR,  // "7_R"
  Eight,   // "8"
  Ten,     // "10"
  Other,   // "OTHER": the position given by `Initial::data`
};
inline constexpr std::size_t kPresetCount = 17;

// The JKF names of the enumerations ("FU", "LU", "+ILLEGAL_ACTION", "KY_R", …) and their inverses,
// which accept exactly those names.
std::string_view name(Kind kind);
std::string_view name(Relative relative);
std::string_view name(Special special);
std::string_view name(Preset preset);
std::optional<Kind> kind_from_name(std::string_view text);
std::optional<Relative> relative_from_name(std::string_view text);
std::optional<Special> special_from_name(std::string_view text);
std::optional<Preset> preset_from_name(std::string_view text);

// One board square. It holds a piece only when both fields are present.
struct Piece {
  std::optional<JkfColor> color{};
  std::optional<Kind> kind{};
  friend bool operator==(const Piece&, const Piece&) = default;
};

// The pieces one side holds in hand.
struct Hand {
  std::uint8_t fu = 0;
  std::uint8_t ky = 0;
  std::uint8_t ke = 0;
  std::uint8_t gi = 0;
  std::uint8_t ki = 0;
  std::uint8_t ka = 0;
  std::uint8_t hi = 0;
  friend bool operator==(const Hand&, const Hand&) = default;
};

// An explicit position: board[x - 1][y - 1] is file x, rank y; hands[0] is Black's.
struct StateFormat {
  JkfColor color = JkfColor::Black;
  std::array<std::array<Piece, 9>, 9> board{};
  std::array<Hand, 2> hands{};
  friend bool operator==(const StateFormat&, const StateFormat&) = default;
};

// The start position: a preset, and for `Preset::Other` the position itself.
struct Initial {
  Preset preset = Preset::Hirate;
  std::optional<StateFormat> data{};
  friend bool operator==(const Initial&, const Initial&) = default;
};

// A square: file x and rank y, 1 to 9 on the board (the reader does not check the range).
struct PlaceFormat {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  friend bool operator==(const PlaceFormat&, const PlaceFormat&) = default;
};

// A duration; an absent `h` counts as 0 hours.
struct TimeFormat {
  std::optional<std::uint8_t> h{};
  std::uint8_t m = 0;
  std::uint8_t s = 0;
  friend bool operator==(const TimeFormat&, const TimeFormat&) = default;
};

// The time of one move and the running total of the side that moved.
struct Time {
  TimeFormat now{};
  TimeFormat total{};
  friend bool operator==(const Time&, const Time&) = default;
};

// One move. `from` is absent for a drop; `piece` is the kind before the move.
struct MoveMoveFormat {
  JkfColor color = JkfColor::Black;
  std::optional<PlaceFormat> from{};
  PlaceFormat to{};
  Kind piece = Kind::Fu;
  std::optional<bool> same{};
  std::optional<bool> promote{};
  std::optional<Kind> capture{};
  std::optional<Relative> relative{};
  friend bool operator==(const MoveMoveFormat&, const MoveMoveFormat&) = default;
};

// One entry of a line. Each fork is an alternative line whose first entry replaces this entry's move.
struct MoveFormat {
  std::optional<MoveMoveFormat> move{};
  std::optional<std::vector<std::string>> comments{};
  std::optional<Time> time{};
  std::optional<Special> special{};
  std::optional<std::vector<std::vector<MoveFormat>>> forks{};
  friend bool operator==(const MoveFormat&, const MoveFormat&) = default;
};

// A failed read of JKF text: the reader's message and where the fault was found (1-based).
struct JkfReadError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;
  // "<message> at line <line> column <column>".
  std::string to_string() const;
  friend bool operator==(const JkfReadError&, const JkfReadError&) = default;
};

// A whole record. moves[0] is the start entry (no move; its comments stand before the first move).
struct JsonKifuFormat {
  // Keeps no order; listing code must not rely on one.
  std::unordered_map<std::string, std::string> header;
  std::optional<Initial> initial{};
  std::vector<MoveFormat> moves;

  JsonKifuFormat() = default;
  // Copying, comparing and destroying a record walk its variations with a work list, so no record
  // can exhaust the stack however deeply its variations nest. (A lone `MoveFormat` copies and
  // compares recursively.)
  JsonKifuFormat(const JsonKifuFormat& other);
  JsonKifuFormat(JsonKifuFormat&&) noexcept = default;
  JsonKifuFormat& operator=(const JsonKifuFormat& other);
  JsonKifuFormat& operator=(JsonKifuFormat&& other) noexcept;
  ~JsonKifuFormat();

  // Reads a record from the UTF-8 text of a whole JSON document: the object form or the array form
  // of each record type, unknown keys skipped, at most 127 levels of nesting. Checks no ranges and
  // no legality; the first fault ends the reading and no part of the record is returned.
  static std::expected<JsonKifuFormat, JkfReadError> from_json(std::string_view text);

  friend bool operator==(const JsonKifuFormat& a, const JsonKifuFormat& b);
};

}  // namespace kifu_convert
