// The common engine: the root position with its move history, the option table, the output handlers,
// and the operations every engine of this program shares. MikazentaEngine derives from it.
//
//   MikazentaEngine engine;
//   engine.add_options();
//   engine.set_on_bestmove(...);
//   engine.set_position(std::string(START_SFEN), {"7g7f", "3c3d"});
//   engine.perft(engine.sfen(), 3);
//
// The engine owns the search threads with their NUMA setting and shared histories, and the
// transposition table; the derived engine sizes the table.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_interface.hpp"
#include "numa/numa_config.hpp"
#include "numa/system_topology.hpp"
#include "search/search_values.hpp"
#include "thread/shared_histories.hpp"
#include "thread/thread_pool.hpp"
#include "tt/transposition_table.hpp"

namespace engine {

class Engine : public IEngine {
 public:
  Engine();
  ~Engine() override = default;

  uint64_t perft(const std::string& sfen, int32_t depth) override;
  void go(const SearchLimits& limits) override;
  void stop() override { threads.stop.exchange(true); }
  void wait_for_search_finished() override { threads.wait_for_search_finished(); }
  bool is_searching() override { return threads.searching(); }
  std::expected<void, std::string> set_position(const std::string& sfen,
                                                const std::vector<std::string>& moves) override;
  void set_numa_config_from_option(const std::string& policy) override;
  void resize_threads() override;
  void set_tt_size(size_t) override {}
  void set_pondering(bool) override {}
  void reset_for_new_game() override;

  void set_on_short_info(OnShortInfo handler) override { on_short_info = std::move(handler); }
  void set_on_full_info(OnFullInfo handler) override { on_full_info = std::move(handler); }
  void set_on_current_move(OnCurrentMove handler) override { on_current_move = std::move(handler); }
  void set_on_bestmove(OnBestmove handler) override { on_bestmove = std::move(handler); }
  void set_on_info_text(OnInfoString) override {}
  void set_on_info_string(OnInfoString handler) override { on_info_string = std::move(handler); }
  OnBestmove get_on_bestmove() override { return on_bestmove; }

  void save_network(const std::string&) override {}
  void trace_eval() override {}
  Value evaluate() override { return VALUE_NONE; }

  const OptionsMap& get_options() const override { return options; }
  OptionsMap& get_options() override { return options; }
  int32_t get_hashfull(int32_t) override { return 0; }

  std::string sfen() override;
  void flip() override;
  std::string display() override;
  std::vector<std::pair<size_t, size_t>> thread_counts_by_numa_node() override {
    return threads.thread_counts_by_numa_node(numa.config);
  }
  std::string numa_config_text() override { return numa.config.to_text(); }
  std::string numa_config_information() override { return "Available processors: " + numa_config_text(); }
  std::string thread_binding_information() override;
  std::string thread_binding_text() override;

  void add_options() override;
  const ThreadPool& get_threads() const override { return threads; }
  ThreadPool& get_threads() override { return threads; }
  Position& get_position() override { return pos; }

  void usi() override;
  void isready() override;
  void usinewgame() override {}
  void user(std::istream&) override {}

  std::string get_engine_name() override { return "Mikazenta"; }
  std::string get_engine_author() override { return "the Tavum developers"; }
  std::string get_engine_version() override { return "9.30git"; }
  std::string get_eval_name() override { return "NNUE"; }

 protected:
  size_t search_thread_count() const { return threads.size(); }
  SearchSharedState shared_state() {
    return {&options, &threads, &tt, &shared_histories};
  }
  // Every worker's after_resize hook, once the threads are rebuilt.
  void after_resize();

  // Read once, when the engine is built: the machine and the affinity the process started with, against
  // which every "NumaPolicy" is resolved.
  SystemTopology topology;
  StartupAffinity startup_affinity;
  bool usi_ponder = false;
  bool stochastic_ponder = false;
  // The NUMA configuration with the binding rule of the policy that chose it.
  NumaSetting numa;
  // Why the last "NumaPolicy" was refused; empty after an accepted one.
  std::optional<std::string> numa_policy_refusal;
  Position pos;
  // A "position" command has set the position (isready keeps it then).
  bool position_was_set = false;
  // One record per position from the set-up position to the current one; a deque, so records never move.
  std::unique_ptr<std::deque<StateInfo>> states;
  OptionsMap options;
  ThreadPool threads;
  TranspositionTable tt;
  OnShortInfo on_short_info;
  OnFullInfo on_full_info;
  OnCurrentMove on_current_move;
  OnBestmove on_bestmove;
  OnInfoString on_info_string;
  std::map<size_t, SharedHistories> shared_histories;
};

}  // namespace engine
