/*
 * Turns search reports into USI text lines, writes them to standard output and supplies ready-made
 * handlers for the engine. The functions that compose text touch neither the stream nor the lock;
 * the writing ones take output_lock around finished text, so lines from several threads do not
 * mix. The printing handlers go through print_full_info and thus follow the same path.
 */
#include "usi/output_lines.hpp"

#include <iostream>
#include <mutex>

#include "util/process.hpp"
#include "util/strings.hpp"

namespace engine {
namespace {

constexpr int32_t CENTIPAWN_LIMIT = 31753;
constexpr int32_t MATE_VALUE = 32000;

}  // namespace

// Integer division drops the fraction toward zero: -89 gives -8900 / 90 = -98. Beyond the limit
// the distance to 32000 counts, so 31995 gives mate 5 and -31995 gives mate -5.
Score to_score(Value value) {
  if (value >= -CENTIPAWN_LIMIT && value <= CENTIPAWN_LIMIT) return ScoreCentipawns{value * 100 / 90};
  return ScoreMate{value > 0 ? MATE_VALUE - value : -(MATE_VALUE + value)};
}

std::string score_text(const Score& score) {
  if (const auto* mate = std::get_if<ScoreMate>(&score)) return "mate " + std::to_string(mate->plies);
  // Score has just two alternatives, so what is not a mate is centipawns; with a third one
  // std::get would throw for it.
  return "cp " + std::to_string(std::get<ScoreCentipawns>(score).value);
}

std::string full_info_line(const InfoFull& info) {
  std::string line = "info depth " + std::to_string(info.depth);
  if (info.seldepth != 0) line += " seldepth " + std::to_string(info.seldepth);
  line += " multipv " + std::to_string(info.multipv);
  line += " score " + score_text(info.score);
  if (!info.bound.empty()) {
    line += ' ';
    line += info.bound;
  }
  line += " nodes " + std::to_string(info.nodes);
  line += " nps " + std::to_string(info.nps);
  line += " hashfull " + std::to_string(info.hashfull);
  line += " time " + std::to_string(info.time_ms);
  // Written even when the variation is empty, so such a line ends in "pv ".
  line += " pv ";
  // The bound and the variation are views, so the caller's text must live until the line is
  // composed.
  line += info.pv;
  return line;
}

std::string short_info_line(const InfoShort& info) {
  return "info depth " + std::to_string(info.depth) + " score " + score_text(info.score);
}

std::string current_move_line(const InfoIteration& info) {
  return "info depth " + std::to_string(info.depth) + " currmove " + std::string(info.currmove) +
         " currmovenumber " + std::to_string(info.currmovenumber);
}

std::string bestmove_line(std::string_view best, std::string_view ponder) {
  std::string line = "bestmove " + std::string(best);
  if (!ponder.empty()) line += " ponder " + std::string(ponder);
  return line;
}

std::string info_string_line(std::string_view text) {
  return "info string " + std::string(text);
}

std::string info_string_lines(std::string_view text) {
  std::string lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    // The last piece runs to the end of the text, since no line end closes it.
    const std::string_view piece = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    bool blank = true;
    for (const char c : piece)
      if (!is_white_space(c)) blank = false;
    // Only wholly blank pieces are dropped; blanks around other text stay, so " x " becomes "info
    // string  x ".
    if (!blank) lines += "info string " + std::string(piece) + "\n";
    if (end == std::string_view::npos) break;
    // After a final line end this equals the text's size, which find and substr accept; the empty
    // last piece is then dropped as blank.
    start = end + 1;
  }
  return lines;
}

void write_line(std::string_view line) {
  const std::lock_guard lock(output_lock);
  std::cout << line << std::endl;
}

void print_full_info(const InfoFull& info) {
  // Composed first, so the lock is held only for one write of a finished line.
  write_line(full_info_line(info));
}

void print_info_string(std::string_view text) {
  const std::string lines = info_string_lines(text);
  const std::lock_guard lock(output_lock);
  std::cout << lines;
}

// The handler holds a reference, so the counter must outlive it. Each report replaces the count
// and is not added to it.
OnFullInfo node_recorder(std::atomic<uint64_t>& nodes) {
  return [&nodes](const InfoFull& info) { nodes.store(info.nodes); };
}

OnFullInfo node_recorder_with_output(std::atomic<uint64_t>& nodes) {
  return [&nodes](const InfoFull& info) {
    nodes.store(info.nodes);
    print_full_info(info);
  };
}

OnFullInfo full_info_printer() {
  return [](const InfoFull& info) { print_full_info(info); };
}

// A handler that does nothing can still be called, whereas an empty std::function would throw.
OnShortInfo silent_short_info() {
  return [](const InfoShort&) {};
}

OnCurrentMove silent_current_move() {
  return [](const InfoIteration&) {};
}

OnBestmove silent_bestmove() {
  return [](std::string_view, std::string_view) {};
}

OnInfoString silent_info_string() {
  return [](std::string_view) {};
}

}  // namespace engine
