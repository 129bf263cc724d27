// The program's one engine: the common engine with its search manager, its full option list and its
// readiness work.
//
//   auto engine = std::make_unique<MikazentaEngine>();
//   engine->add_options();                         // rows 1-38 of the option list
//   add_evaluation_options(*engine);               // rows 39-42 (the engine entry's)
//   engine->isready();                             // ... "readyok"
//
// isready rebuilds the threads, sizes the transposition table from "USI_Hash" and clears it with every
// thread, then reads the book that BookDir, BookFile and BookOnTheFly name; the network load joins it
// where its layer lands (marked in isready). Until the search exists, "go" answers from the book alone
// (BookOnlyGo).
#pragma once

#include "book/book_chooser.hpp"
#include "engine/book_only_go.hpp"
#include "engine/engine.hpp"
#include "engine/time_manager.hpp"

namespace engine {

class MikazentaEngine : public Engine {
 public:
  MikazentaEngine() = default;
  ~MikazentaEngine() override = default;

  void resize_threads() override;
  void set_tt_size(size_t mb) override;
  void set_pondering(bool pondering) override;
  void trace_eval() override;
  int32_t evaluate() override;
  int32_t get_hashfull(int32_t max_age) override;
  void add_options() override;
  void isready() override;
  void go(const SearchLimits& limits) override;
  void stop() override {
    book_only_go_.stop();
    Engine::stop();
  }
  void wait_for_search_finished() override {
    book_only_go_.wait();
    Engine::wait_for_search_finished();
  }

  TimeManager time_manager;
  // The opening book and its move chooser, asked at every "go".
  BookChooser book;

 private:
  OutputCallbacks output_callbacks() const;

  BookOnlyGo book_only_go_;
};

// The evaluation's options, which the engine entry adds after add_options: "EvalDir", "FV_SCALE",
// "GTAIL_T", "GTAIL_GAIN". Their hooks record deferred calls until the evaluation reads them.
void add_evaluation_options(Engine& engine);

}  // namespace engine
