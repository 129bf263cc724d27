// The USI front end: the command loop of the engine program and the handlers of its commands.
//
//   MikazentaEngine mikazenta;
//   UsiFrontEnd front_end(&mikazenta);       // reads standard input
//   mikazenta.add_options();
//   front_end.install_callbacks();           // the standard output lines
//   front_end.loop();                        // until "quit" or the end of input
//
// The loop takes a line from the pending commands (filled by "f <file>") or else from the input, and
// dispatches on its first word, compared exactly. A word it does not know is the option shorthand
// ("USI_Hash 256", "MultiPV = 3"). The loop runs on the main thread and never searches there; the search
// reports through the handlers install_callbacks puts on the engine.
//
// While a search runs the loop keeps reading: "stop", "ponderhit", "gameover" and "quit" act at once,
// "isready" answers "readyok" at once, and the commands that would wait for the search or change what
// it reads (setoption, go, the option shorthand, bench, speedtest), with every command after them, wait
// in order until the search has ended or been stopped. A "stop", "ponderhit" or "gameover" acts on the
// search of the "go" before it: behind a waiting "go" it waits for that search to start, then acts on it
// at once, so that every "go" gets exactly one "bestmove".
#pragma once

#include <cstdint>
#include <deque>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_wrapper.hpp"

namespace engine {

class UsiFrontEnd {
 public:
  explicit UsiFrontEnd(IEngine* target, std::istream& input = std::cin) : engine(target), input_(input) {}

  void loop();
  // The standard handlers: current-move, short and full info, bestmove and info-string lines.
  void install_callbacks();
  // The option table's listener: a message a hook returned becomes "info string" lines.
  static void on_option_info(const std::optional<std::string>& message);

  // "position [startpos | sfen <sfen> | <sfen>] [moves <move>...]"; `words` holds the whole command,
  // which the critical-error report quotes, positioned after its first word.
  void position(std::istringstream& words);
  // The option files, then the engine's isready ("readyok").
  void isready();
  // "f <name>": the lines of <name>.txt (from the program folder) run next.
  void command_file(std::istream& words);
  void go(std::istream& words);
  // Counts and prints the perft of the limits' depth from the current position.
  uint64_t perft(const SearchLimits& limits);
  // "bench [hash [threads [limit [default|current|<file> [movetime|depth|nodes|...|eval]]]]]": searches
  // the positions one after the other and reports time, nodes and nodes per second on standard error.
  void bench(std::istream& words);
  // "speedtest [threads [hash [seconds]]]": the built-in game at a time scaled to the seconds, with its
  // report on standard error.
  void speedtest(std::istream& words);

  std::deque<std::string> pending_commands;
  EngineWrapper engine;
  std::string last_position_command = "position startpos";
  std::string last_go_command;

 private:
  // Runs one line; false when it was "quit".
  // `deferred`: the line comes from the waiting queue, its turn has come and it runs now.
  bool execute(const std::string& line, bool deferred = false);
  // Whether the line must wait for the running search (or for the lines already waiting).
  bool must_wait(const std::string& command);
  // The index of the waiting line to run now: the first when no search runs, else a "stop", "ponderhit"
  // or "gameover" that belongs to the running search; nothing while every waiting line must wait.
  std::optional<size_t> next_waiting_line();
  void ponderhit();
  void option_shorthand(const std::string& name, std::istream& words);

  std::istream& input_;
  // Lines that wait for the running search to end, in their order.
  std::deque<std::string> waiting_for_search_;
};

// The positions "bench" searches by default, and the game "speedtest" plays.
extern const std::vector<std::string> bench_positions;
extern const std::vector<std::vector<std::string>> speedtest_games;

// The command list of a bench run: the option lines, "ucinewgame", then per position its "position"
// line and the search line ("go <kind> <value>", or "eval"); a text holding "setoption" is taken as it
// stands. `current_sfen` serves the source "current"; a file that cannot be read ends the process.
std::vector<std::string> build_bench_commands(const std::string& current_sfen, const std::string& hash,
                                              const std::string& threads, const std::string& limit,
                                              const std::string& source, const std::string& kind);

// "info string CRITICAL ERROR: Command `<command>` failed. Reason: <reason>", an empty line, and the
// process ends with exit code 1.
[[noreturn]] void report_critical_error(std::string_view command, std::string_view reason);

// "getoption [<name>]": every option (or the one named, ignoring case) as "Options[<name>] = <value>",
// the "=" signs in one column, then an empty line.
void getoption(IEngine& engine, std::istream& words);
// The text of getoption's answer, without the closing empty line.
std::string getoption_text(const OptionsMap& options, std::string_view name);

// "moves": the texts of the legal moves of the current position, each followed by a blank.
void print_legal_moves(IEngine& engine);

}  // namespace engine
