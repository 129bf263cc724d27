#include "engine/mikazenta_engine.hpp"

#include <chrono>

#include "nnue/eval_file.hpp"
#include "nnue/nnue_evaluate.hpp"
#include "util/keep_alive.hpp"
#include "util/path.hpp"
#include "util/process.hpp"

namespace engine {
namespace {

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void MikazentaEngine::resize_threads() {
  threads.wait_for_helpers_idle();
  // The search's own worker replaces the bare one when the search lands.
  threads.set_thread_count(numa, shared_state(), static_cast<size_t>(options["Threads"].int_value()),
                           make_base_worker);
  set_tt_size(static_cast<size_t>(options["USI_Hash"].int_value()));
  after_resize();
}

void MikazentaEngine::set_tt_size(size_t mb) {
  wait_for_search_finished();
  resize_tt_or_exit(tt, mb);
}

void MikazentaEngine::set_pondering(bool pondering) {
  time_manager.ponderhit_time = now_ms();
  time_manager.pondering.exchange(pondering);
}

int32_t MikazentaEngine::evaluate() {
  before_evaluation_hook();
  return engine::evaluate(pos);
}

void MikazentaEngine::trace_eval() {
  before_evaluation_hook();
  write_line("eval = " + std::to_string(engine::evaluate(pos)));
}

int32_t MikazentaEngine::get_hashfull(int32_t max_age) {
  return tt.hashfull(max_age);
}

void MikazentaEngine::isready() {
  {
    const KeepAliveThread keep_alive;
    load_eval_file(options["EvalDir"].text());
  }

  states = std::make_unique<std::deque<StateInfo>>(1);
  (void)pos.set(START_SFEN, &states->back());
  resize_threads();
  tt.clear(threads);

  time_manager.previous_time_reduction = 0.85;
  time_manager.calls_count = 0;
  time_manager.best_previous_score = 32001;
  time_manager.best_previous_average_score = 32001;
  time_manager.previous_root_ply = 0;
  const std::string book_folder = Path::Combine(program_directory(), options["BookDir"].text());
  (void)book.book.read_book(Path::Combine(book_folder, options["BookFile"].text()),
                            options["BookOnTheFly"].int_value() != 0);
  write_line("readyok");
}

OutputCallbacks MikazentaEngine::output_callbacks() const {
  return {on_short_info, on_full_info, on_current_move, on_bestmove, on_info_string};
}

void MikazentaEngine::go(const SearchLimits& limits) {
  time_manager.pondering = limits.ponder;
  if (!book_only_go_.start(book, pos, options, output_callbacks(), on_full_info, on_bestmove, limits,
                           time_manager.pondering, get_hashfull(0)))
    Engine::go(limits);
}

}  // namespace engine
