// The lines the engine reports its thinking with, the records the search fills for them, and the
// handlers that write them. Every line is written whole under the output lock and flushed (the "info
// string" lines of a multi-line text leave with the next flushed line).
//
//   InfoFull info{.depth = 12, .score = to_score(57), .multipv = 1, .nodes = 123456, .pv = "7g7f 3c3d"};
//   print_full_info(info);                  // "info depth 12 multipv 1 score cp 63 nodes 123456 ..."
//   bestmove_line("7g7f", "");              // "bestmove 7g7f"
//   print_info_string("line one\nline two");  // two "info string" lines
//
// The engine stores one handler of each kind (OnFullInfo, OnBestmove, ...); the front end installs the
// standard ones, and the speedtest, the bench and the ponderhit restart swap in the variants below.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "types.hpp"

namespace engine {

struct ScoreMate {
  int32_t plies;  // positive: the side to move mates
  bool operator==(const ScoreMate&) const = default;
};
struct ScoreCentipawns {
  int32_t value;
  bool operator==(const ScoreCentipawns&) const = default;
};
using Score = std::variant<ScoreMate, ScoreCentipawns>;

// The score of a search value: centipawns (v * 100 / 90, truncated) within +-31753, else the plies to
// mate, 32000 - v for a win and -(32000 + v) for a loss.
Score to_score(Value value);
// "mate -5", "cp 0".
std::string score_text(const Score& score);

struct InfoShort {
  Depth depth = 0;
  Score score = ScoreCentipawns{0};
};

struct InfoFull {
  Depth depth = 0;
  Score score = ScoreCentipawns{0};
  int32_t seldepth = 0;  // 0: not reported
  size_t multipv = 1;
  std::string_view bound;  // empty, "lowerbound" or "upperbound"
  size_t time_ms = 0;
  size_t nodes = 0;
  size_t nps = 0;
  std::string_view pv;  // USI move texts separated by single blanks
  int32_t hashfull = 0;
};

struct InfoIteration {
  Depth depth = 0;
  std::string_view currmove;
  size_t currmovenumber = 0;
};

using OnShortInfo = std::function<void(const InfoShort&)>;
using OnFullInfo = std::function<void(const InfoFull&)>;
using OnCurrentMove = std::function<void(const InfoIteration&)>;
// The best move and the ponder move (empty when there is none).
using OnBestmove = std::function<void(std::string_view, std::string_view)>;
using OnInfoString = std::function<void(std::string_view)>;

// The engine's handlers as one record, for the parts that report on the engine's behalf (the search, the
// book's move chooser). Calling one that was never set is a fault of the caller.
struct OutputCallbacks {
  OnShortInfo on_short_info;
  OnFullInfo on_full_info;
  OnCurrentMove on_current_move;
  OnBestmove on_bestmove;
  OnInfoString on_info_string;
};

// The texts of the lines, without their line end.
std::string full_info_line(const InfoFull& info);
std::string short_info_line(const InfoShort& info);
std::string current_move_line(const InfoIteration& info);
std::string bestmove_line(std::string_view best, std::string_view ponder);
std::string info_string_line(std::string_view text);
// "info string <piece>\n" for every piece between "\n" that holds more than white space.
std::string info_string_lines(std::string_view text);

// Writes one line under the output lock and flushes.
void write_line(std::string_view line);
void print_full_info(const InfoFull& info);
// Writes info_string_lines(text) under one hold of the output lock, without flushing.
void print_info_string(std::string_view text);

// The handler variants.
// Stores the line's node count into `nodes` and writes nothing (the speedtest).
OnFullInfo node_recorder(std::atomic<uint64_t>& nodes);
// Stores the node count, then writes the line (the bench).
OnFullInfo node_recorder_with_output(std::atomic<uint64_t>& nodes);
// Writes the line.
OnFullInfo full_info_printer();
// Do nothing (the speedtest's quiet handlers; the bestmove of an interrupted ponder search).
OnShortInfo silent_short_info();
OnCurrentMove silent_current_move();
OnBestmove silent_bestmove();
OnInfoString silent_info_string();

}  // namespace engine
