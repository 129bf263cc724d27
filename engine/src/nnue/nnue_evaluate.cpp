#include "nnue/nnue_evaluate.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>

#include "nnue/eval_log.hpp"
#include "nnue/feature_transformer.hpp"
#include "nnue/network_layers.hpp"
#include "nnue/network_storage.hpp"

namespace engine {

namespace {

// Written only by "setoption" while no search runs; atomics keep the reads of the search threads
// well defined at no cost.
struct Parameters {
  std::atomic<int32_t> fv_scale{16};
  std::atomic<int32_t> gtail_t{400};
  std::atomic<int32_t> gtail_gain{100};
};
Parameters parameters;

std::atomic<int32_t>& parameter(EvaluationParameter p) {
  switch (p) {
    case EvaluationParameter::FvScale:
      return parameters.fv_scale;
    case EvaluationParameter::GtailT:
      return parameters.gtail_t;
    case EvaluationParameter::GtailGain:
      break;
  }
  return parameters.gtail_gain;
}

}  // namespace

void set_evaluation_parameter(EvaluationParameter p, int32_t value) {
  parameter(p).store(value, std::memory_order_relaxed);
}

int32_t evaluation_parameter(EvaluationParameter p) {
  return parameter(p).load(std::memory_order_relaxed);
}

int32_t evaluation_parameter_value(bool spin, std::string_view text) {
  if (!spin) return text == "true" ? 1 : 0;
  int32_t value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  std::from_chars(begin, end, value);
  return value;
}

namespace nnue {

int32_t scale_output(int32_t raw) {
  const int32_t fv_scale = std::max(parameters.fv_scale.load(std::memory_order_relaxed), 1);
  const int32_t threshold = parameters.gtail_t.load(std::memory_order_relaxed);
  const int32_t gain = parameters.gtail_gain.load(std::memory_order_relaxed);
  int64_t v = raw / fv_scale;
  const int64_t magnitude = v < 0 ? -v : v;
  if (gain != 100 && magnitude > threshold) {
    const int64_t stretched = threshold + int64_t{gain} * (magnitude - threshold) / 100;
    v = v < 0 ? -stretched : stretched;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(v, -EVALUATION_LIMIT, EVALUATION_LIMIT));
}

template <Simd simd>
int32_t evaluate_with(ConstNetworkImage net, Position& pos, bool force) {
  NnueAccumulator& acc = pos.st->accumulator;
  if (!force && acc.value_valid) return acc.cached_value;
  if (!net) {
    // No network yet (a position set before the first "isready"): nothing to read, nothing cached.
    acc.sums_valid = 0;
    acc.value_valid = 0;
    return 0;
  }
  update_accumulator<simd>(net, pos, force);
  const int32_t v = scale_output(propagate<simd>(net, acc, pos.side_to_move));
  acc.cached_value = v;
  acc.value_valid = 1;
  return v;
}

template int32_t evaluate_with<Simd::Scalar>(ConstNetworkImage, Position&, bool);
#if defined(TAVUM_ENGINE_AVX2)
template int32_t evaluate_with<Simd::Avx2>(ConstNetworkImage, Position&, bool);
#endif

}  // namespace nnue

int32_t evaluate_nnue(Position& pos, bool force) {
  return nnue::evaluate_with<nnue::NATIVE_SIMD>(installed_network().image(), pos, force);
}

int32_t evaluate(Position& pos) {
  const NnueAccumulator& acc = pos.st->accumulator;
  if (acc.value_valid) {
    log_eval_sample(acc.cached_value, true);
    return acc.cached_value;
  }
  const int32_t v = evaluate_nnue(pos, false);
  log_eval_sample(v, false);
  return v;
}

}  // namespace engine
