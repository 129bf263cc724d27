/*
 * Does the engine's set-up work between commands: it builds the search threads and their workers,
 * sizes the transposition table, evaluates the current position and answers readiness. The
 * readiness step runs the rest in a fixed order: network, position, threads and table size,
 * clearing, time-manager state, book, and the reply last. Workers hold pointers to the engine's
 * own time manager, evaluator and handlers, so the engine must outlive them.
 */
#include "engine/mikazenta_engine.hpp"

#include "book/book_at_go.hpp"
#include "nnue/eval_file.hpp"
#include "nnue/nnue_evaluate.hpp"
#include "search/search_worker.hpp"
#include "util/keep_alive.hpp"
#include "util/path.hpp"
#include "util/process.hpp"

namespace engine {

void MikazentaEngine::resize_threads() {
  threads.wait_for_helpers_idle();
  threads.set_thread_count(numa, shared_state(), static_cast<size_t>(options["Threads"].int_value()),
                           [this](const SearchSharedState& shared, const WorkerContext& context) {
                             return create_worker(shared, context);
                           });
  // The table is sized again with each rebuild, so it matches "USI_Hash" whichever option caused
  // the rebuild.
  set_tt_size(static_cast<size_t>(options["USI_Hash"].int_value()));
  after_resize();
}

void MikazentaEngine::set_tt_size(size_t mb) {
  wait_for_search_finished();
  resize_tt_or_exit(tt, mb);
}

void MikazentaEngine::set_pondering(bool pondering) {
  // The time is stored before the flag changes: a search thread that sees the new flag must
  // already find the moment it counts from.
  time_manager.ponderhit_time = time_manager.environment.now();
  time_manager.ponder.exchange(pondering);
}

Value MikazentaEngine::evaluate() {
  before_evaluation_hook();
  return evaluator.evaluate(pos);
}

void MikazentaEngine::trace_eval() {
  before_evaluation_hook();
  write_line("eval = " + std::to_string(evaluator.evaluate(pos)));
}

LargePagePtr<SearchWorkerBase> MikazentaEngine::create_worker(const SearchSharedState& shared,
                                                              const WorkerContext& context) {
  auto worker = make_large_page<SearchWorker>(shared, context);
  // An empty pointer goes back to the caller as it is.
  if (worker) {
    worker->time_manager = &time_manager;
    worker->evaluator = &evaluator;
    worker->output.on_full_info = &on_full_info;
    worker->output.on_bestmove = &on_bestmove;
    // Only the main thread asks the book; it reaches the chooser and the options only at "go", while the
    // command loop leaves them alone (isready during a search reads nothing).
    worker->output.book = [this](Position& root) {
      return probe_book_at_go(book, root, options, output_callbacks());
    };
  }
  return worker;
}

int32_t MikazentaEngine::get_hashfull(int32_t max_age) {
  return tt.hashfull(max_age);
}

void MikazentaEngine::isready() {
  {
    const KeepAliveThread keep_alive;
    evaluator.load_eval_file(options["EvalDir"].text());
  }

  // The position of an earlier "position" stays: a GUI may check readiness between setting it and "go".
  if (!position_was_set) {
    // A deque keeps its elements in place when later states are appended, so the pointer the
    // position holds stays valid.
    states = std::make_unique<std::deque<StateInfo>>(1);
    (void)pos.set(START_SFEN, &states->back());
  }
  resize_threads();
  // Clearing runs on the threads, so it has to follow their rebuild.
  tt.clear(threads);

  time_manager.previous_time_reduction = 0.85;
  time_manager.calls_count = 0;
  time_manager.best_previous_score = 32001;
  time_manager.best_previous_average_score = 32001;
  time_manager.root_game_ply = 0;
  const std::string book_folder = Path::Combine(program_directory(), options["BookDir"].text());
  (void)book.book.read_book(Path::Combine(book_folder, options["BookFile"].text()),
                            options["BookOnTheFly"].int_value() != 0);
  // Written last, because a GUI may send "go" as soon as it reads this.
  write_line("readyok");
}

OutputCallbacks MikazentaEngine::output_callbacks() const {
  return {on_short_info, on_full_info, on_current_move, on_bestmove, on_info_string};
}

}  // namespace engine
