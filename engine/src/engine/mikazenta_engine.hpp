// The program's one engine: the common engine with its search manager, its full option list and its
// readiness work.
//
//   auto engine = std::make_unique<MikazentaEngine>();
//   engine->add_options();                         // rows 1-38 of the option list
//   add_evaluation_options(*engine);               // rows 39-42 (the engine entry's)
//   engine->isready();                             // ... "readyok"
//
// isready rebuilds the threads, sizes the transposition table from "USI_Hash" and clears it with every
// thread; the network load and the book join it where their layers land (marked in isready).
#pragma once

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

  TimeManager time_manager;
};

// The evaluation's options, which the engine entry adds after add_options: "EvalDir", "FV_SCALE",
// "GTAIL_T", "GTAIL_GAIN". Their hooks record deferred calls until the evaluation reads them.
void add_evaluation_options(Engine& engine);

}  // namespace engine
