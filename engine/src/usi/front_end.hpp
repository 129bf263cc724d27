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
// Hooks for the later layers: "isready" reads the option files and then calls the engine's isready (the
// network, threads, table and book join there); "go" parses the limits and hands them to the engine's
// go, except for "go perft".
#pragma once

#include <cstdint>
#include <deque>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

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

  std::deque<std::string> pending_commands;
  EngineWrapper engine;
  std::string last_position_command = "position startpos";
  std::string last_go_command;

 private:
  // Runs one line; false when it was "quit".
  bool execute(const std::string& line);
  void ponderhit();
  void option_shorthand(const std::string& name, std::istream& words);

  std::istream& input_;
};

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
