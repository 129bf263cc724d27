/*
 * Turns a position into a score and caches it in the position's state record. evaluate_with does
 * the work: it updates the accumulator, runs the network, scales the output and marks the value
 * valid. Evaluator supplies the installed network and the current parameters, and evaluate() adds
 * the logging. The cache test looks only at the valid flag, not at the network or parameters, so
 * force is the way to recompute a cached score.
 */
#include "nnue/nnue_evaluate.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "nnue/eval_log.hpp"
#include "nnue/feature_transformer.hpp"
#include "nnue/network_layers.hpp"

namespace engine {

int32_t evaluation_parameter_value(bool spin, std::string_view text) {
  if (!spin) return text == "true" ? 1 : 0;
  int32_t value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars accepts no leading plus sign, so it is stepped over. Text without a number or out
  // of range leaves 0, and trailing characters are ignored: "+20x" gives 20.
  if (begin != end && *begin == '+') ++begin;
  std::from_chars(begin, end, value);
  return value;
}

namespace nnue {

Value scale_output(int32_t raw, const EvaluationParameters& parameters) {
  const int32_t fv_scale = std::max(parameters.fv_scale, 1);
  const int32_t threshold = parameters.gtail_t;
  const int32_t gain = parameters.gtail_gain;
  int64_t v = raw / fv_scale;
  const int64_t magnitude = v < 0 ? -v : v;
  if (gain != 100 && magnitude > threshold) {
    // With fv_scale 16, gtail_t 400 and gtail_gain 150, a raw 9600 is first 600, then 400 + 150 *
    // 200 / 100 = 700. Working on the magnitude treats both signs alike, and 64 bits hold the
    // product.
    const int64_t stretched = threshold + int64_t{gain} * (magnitude - threshold) / 100;
    v = v < 0 ? -stretched : stretched;
  }
  return static_cast<Value>(std::clamp<int64_t>(v, -EVALUATION_LIMIT, EVALUATION_LIMIT));
}

template <Simd simd>
Value evaluate_with(ConstNetworkImage net, Position& pos, bool force, const EvaluationParameters& parameters) {
  NnueAccumulator& acc = pos.st->accumulator;
  if (!force && acc.value_valid) return acc.cached_value;
  if (!net) {
    // No network yet (a position set before the first "isready"): nothing to read, nothing cached.
    acc.sums_valid = 0;
    acc.value_valid = 0;
    return 0;
  }
  // Must come before propagate, which reads the sums without checking them.
  update_accumulator<simd>(net, pos, force);
  const Value v = scale_output(propagate<simd>(net, acc, pos.side_to_move), parameters);
  acc.cached_value = v;
  acc.value_valid = 1;
  return v;
}

template Value evaluate_with<Simd::Scalar>(ConstNetworkImage, Position&, bool, const EvaluationParameters&);
#if defined(TAVUM_ENGINE_AVX2)
template Value evaluate_with<Simd::Avx2>(ConstNetworkImage, Position&, bool, const EvaluationParameters&);
#endif

}  // namespace nnue

std::atomic<int32_t>& Evaluator::slot(EvaluationParameter parameter) {
  switch (parameter) {
    case EvaluationParameter::FvScale:
      return fv_scale_;
    case EvaluationParameter::GtailT:
      return gtail_t_;
    case EvaluationParameter::GtailGain:
      // Leaves the switch for the final return, so there is a result on every path.
      break;
  }
  return gtail_gain_;
}

void Evaluator::set_parameter(EvaluationParameter parameter, int32_t value) {
  slot(parameter).store(value, std::memory_order_relaxed);
}

int32_t Evaluator::parameter(EvaluationParameter parameter) const {
  const EvaluationParameters values = parameters();
  switch (parameter) {
    case EvaluationParameter::FvScale:
      return values.fv_scale;
    case EvaluationParameter::GtailT:
      return values.gtail_t;
    case EvaluationParameter::GtailGain:
      break;
  }
  return values.gtail_gain;
}

EvaluationParameters Evaluator::parameters() const {
  return {fv_scale_.load(std::memory_order_relaxed), gtail_t_.load(std::memory_order_relaxed),
          gtail_gain_.load(std::memory_order_relaxed)};
}

Value Evaluator::evaluate_nnue(Position& pos, bool force) const {
  return nnue::evaluate_with<nnue::NATIVE_SIMD>(network_.image(), pos, force, parameters());
}

Value Evaluator::evaluate(Position& pos) const {
  const NnueAccumulator& acc = pos.st->accumulator;
  // Tested here as well as in evaluate_with so that the log can tell a cached value from a
  // computed one.
  if (acc.value_valid) {
    log_eval_sample(acc.cached_value, true);
    return acc.cached_value;
  }
  const Value v = evaluate_nnue(pos, false);
  log_eval_sample(v, false);
  return v;
}

void Evaluator::load_eval_file(std::string_view eval_dir) {
  // The qualifier is needed: inside the class the member of the same name hides the free function.
  engine::load_eval_file(eval_dir, loader_, network_);
}

}  // namespace engine
