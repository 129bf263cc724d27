// The program's one engine: the common engine with its search manager, its full option list and its
// readiness work.
//
//   auto engine = std::make_unique<MikazentaEngine>();
//   engine->add_options();                         // rows 1-38 of the option list
//   add_evaluation_options(*engine);               // rows 39-42 (the engine entry's)
//   engine->isready();                             // ... "readyok"
//
// isready loads the network, rebuilds the threads, sizes the transposition table from "USI_Hash" and
// clears it with every thread, then reads the book that BookDir, BookFile and BookOnTheFly name. go hands
// the root to every search thread and starts the main one, which asks the book first (USI_OwnBook) and
// ends the search with "bestmove".
#pragma once

#include <deque>
#include <memory>

#include "book/book_chooser.hpp"
#include "engine/engine.hpp"
#include "nnue/nnue_evaluate.hpp"
#include "search/time_manager.hpp"

namespace engine {

class MikazentaEngine : public Engine {
 public:
  MikazentaEngine() = default;
  ~MikazentaEngine() override = default;

  // Builds the root moves, copies the root into every worker and starts the main search thread; returns
  // at once. Before the first "isready" it first builds what "isready" would: network, threads, table.
  void go(const SearchLimits& limits) override;
  void resize_threads() override;
  void set_tt_size(size_t mb) override;
  void set_pondering(bool pondering) override;
  void trace_eval() override;
  Value evaluate() override;
  int32_t get_hashfull(int32_t max_age) override;
  void add_options() override;
  void isready() override;

  // The worker factory of this engine: the search's worker with the time manager and the handlers.
  LargePagePtr<SearchWorkerBase> create_worker(const SearchSharedState& shared, const WorkerContext& context);

  TimeManager time_manager;
  // The network and its parameters, read by every search thread.
  Evaluator evaluator;
  // The opening book and its move chooser, asked by the main search thread at every "go".
  BookChooser book;

 private:
  OutputCallbacks output_callbacks() const;

  // The history of the position the last "go" searched; every worker's root record links into it.
  std::unique_ptr<std::deque<StateInfo>> search_states;
};

// The evaluation's options, which the engine entry adds after add_options: "EvalDir", "FV_SCALE",
// "GTAIL_T", "GTAIL_GAIN". Their hooks reach the engine's evaluator.
void add_evaluation_options(MikazentaEngine& engine);

}  // namespace engine
