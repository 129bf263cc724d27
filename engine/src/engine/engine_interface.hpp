// The interface through which the USI front end and the tools drive a shogi engine: positions,
// searches, options, threads, the output handlers and the texts of the USI handshake.
//
//   EngineWrapper engine(&mikazenta);                     // what the front end holds
//   engine.set_on_bestmove([](std::string_view best, std::string_view ponder) { ... });
//   if (auto r = engine.set_position(std::string(START_SFEN), {"7g7f"}); !r) report(r.error());
//   engine.go(limits);                                    // returns at once; the bestmove comes later
//
// Every operation is called from the command-loop thread; `stop` is the only one meant for a running
// search. The operations follow one fixed order (their slots), which EngineWrapper forwards unchanged.
#pragma once

#include <cstdint>
#include <expected>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "position.hpp"
#include "usi/options.hpp"
#include "usi/output_lines.hpp"
#include "usi/search_limits.hpp"

namespace engine {

class ThreadPool;

class IEngine {
 public:
  virtual ~IEngine() = default;

  // Leaves of the legal move tree of `depth` plies from `sfen`, one line per root move and a summary.
  virtual uint64_t perft(const std::string& sfen, int32_t depth) = 0;
  // Starts a search of the current position and returns at once.
  virtual void go(const SearchLimits& limits) = 0;
  virtual void stop() = 0;
  virtual void wait_for_search_finished() {}
  // Whether a search is running (its bestmove not yet printed).
  virtual bool is_searching() { return false; }
  // Sets the position from SFEN text (without "sfen") and makes the moves; the error's text is the
  // message the front end reports.
  virtual std::expected<void, std::string> set_position(const std::string& sfen,
                                                        const std::vector<std::string>& moves) = 0;
  virtual void set_numa_config_from_option(const std::string& policy) = 0;
  virtual void resize_threads() = 0;
  virtual void set_tt_size(size_t mb) = 0;
  virtual void set_pondering(bool pondering) = 0;
  virtual void reset_for_new_game() = 0;

  virtual void set_on_short_info(OnShortInfo) {}
  virtual void set_on_full_info(OnFullInfo) {}
  virtual void set_on_current_move(OnCurrentMove) {}
  virtual void set_on_bestmove(OnBestmove) {}
  virtual void set_on_info_text(OnInfoString) {}
  virtual void set_on_info_string(OnInfoString) {}
  virtual OnBestmove get_on_bestmove() { return silent_bestmove(); }

  virtual void before_evaluation_hook() {}
  virtual void save_network(const std::string& file_name) = 0;
  virtual void trace_eval() = 0;
  virtual Value evaluate() = 0;

  virtual const OptionsMap& get_options() const = 0;
  virtual OptionsMap& get_options() = 0;
  // Transposition-table occupancy in per mille, counting entries up to `max_age` generations old.
  virtual int32_t get_hashfull(int32_t max_age) = 0;

  virtual std::string sfen() = 0;
  // Turns the root position by 180 degrees and exchanges the colours.
  virtual void flip() = 0;
  // The board picture of the "d" command.
  virtual std::string display() = 0;
  // (threads, CPUs) per NUMA node, when the threads are bound to nodes.
  virtual std::vector<std::pair<size_t, size_t>> thread_counts_by_numa_node() { return {}; }
  virtual std::string numa_config_text() { return {}; }
  virtual std::string numa_config_information() { return {}; }
  virtual std::string thread_binding_information() { return {}; }
  virtual std::string thread_binding_text() { return {}; }

  // Registers the engine's options.
  virtual void add_options() = 0;
  virtual const ThreadPool& get_threads() const = 0;
  virtual ThreadPool& get_threads() = 0;
  virtual Position& get_position() = 0;

  // The identification, the option list and "usiok".
  virtual void usi() = 0;
  // Makes the engine ready to search, then "readyok".
  virtual void isready() = 0;
  virtual void usinewgame() = 0;
  // The "user" command with the rest of its line.
  virtual void user(std::istream& words) = 0;

  virtual std::string get_engine_name() = 0;
  virtual std::string get_engine_author() = 0;
  virtual std::string get_engine_version() = 0;
  virtual std::string get_eval_name() = 0;
};

}  // namespace engine
