// The evaluation: the network's output for the side to move, divided by FV_SCALE, its tail stretched
// beyond GTAIL_T by GTAIL_GAIN per cent, clamped and cached in the state record. The engine owns one
// `Evaluator`, which holds the installed network, the three parameters the options of those names set
// and the loader that remembers which "EvalDir" it read; the search reads it through its workers.
//
//   Evaluator evaluator;
//   evaluator.load_eval_file(options["EvalDir"].text());   // prints the lines; exits on failure
//   evaluator.set_parameter(EvaluationParameter::FvScale, 20);
//   Value v = evaluator.evaluate(pos);                      // the search's entry; logs every call
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "nnue/eval_file.hpp"
#include "nnue/network_image.hpp"
#include "nnue/network_storage.hpp"
#include "nnue/simd.hpp"
#include "position.hpp"

namespace engine {

enum class EvaluationParameter { FvScale, GtailT, GtailGain };

// The parameters' values at one moment; the defaults are the options' defaults.
struct EvaluationParameters {
  int32_t fv_scale = 16;
  int32_t gtail_t = 400;
  int32_t gtail_gain = 100;
};

// The on-change handler of "FV_SCALE", "GTAIL_T" and "GTAIL_GAIN": a spin option's text as a decimal
// integer, any other option's as 1 for "true" and 0 otherwise.
int32_t evaluation_parameter_value(bool spin, std::string_view text);

namespace nnue {

// The score of the network's raw output under `parameters`: scaled, stretched, clamped.
Value scale_output(int32_t raw, const EvaluationParameters& parameters);

// The evaluation of `pos` with a chosen implementation of the arithmetic and a given network, clamped
// and cached in the current record's accumulator; with `force` false a cached value is returned as it
// is. With no network nothing is read or cached and the value is 0. Tests and benchmarks compare the
// implementations on one network.
template <Simd simd>
Value evaluate_with(ConstNetworkImage net, Position& pos, bool force, const EvaluationParameters& parameters = {});

}  // namespace nnue

class Evaluator {
 public:
  Evaluator() = default;
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // The search's entry: the cached score when it is valid, else evaluate_nnue(pos, false); either way
  // the value goes to the evaluation log. 0 while no network is installed.
  Value evaluate(Position& pos) const;
  // evaluate_with on the installed network with the native arithmetic and the current parameters.
  Value evaluate_nnue(Position& pos, bool force) const;

  // Written only by "setoption" while no search runs; atomics keep the search threads' reads well
  // defined at no cost.
  void set_parameter(EvaluationParameter parameter, int32_t value);
  int32_t parameter(EvaluationParameter parameter) const;
  EvaluationParameters parameters() const;

  NetworkStorage& network() { return network_; }
  const NetworkStorage& network() const { return network_; }
  EvalFileLoader& loader() { return loader_; }
  const EvalFileLoader& loader() const { return loader_; }

  // Loads the network from `eval_dir` unless it is loaded; prints each line under the output lock; on
  // failure ends the process through delayed_exit (no "readyok" follows).
  void load_eval_file(std::string_view eval_dir);

 private:
  std::atomic<int32_t>& slot(EvaluationParameter parameter);

  NetworkStorage network_;
  EvalFileLoader loader_;
  std::atomic<int32_t> fv_scale_{EvaluationParameters{}.fv_scale};
  std::atomic<int32_t> gtail_t_{EvaluationParameters{}.gtail_t};
  std::atomic<int32_t> gtail_gain_{EvaluationParameters{}.gtail_gain};
};

}  // namespace engine
