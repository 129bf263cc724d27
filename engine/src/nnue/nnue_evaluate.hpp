// The evaluation entry: the network's output for the side to move, divided by FV_SCALE, its tail
// stretched beyond GTAIL_T by GTAIL_GAIN per cent, clamped and cached in the state record; and the
// three parameters the options of those names set.
//
//   int32_t v = evaluate(pos);                       // the search's entry; logs every call
//   set_evaluation_parameter(EvaluationParameter::FvScale, 20);
#pragma once

#include <cstdint>

#include "nnue/network_image.hpp"
#include "nnue/simd.hpp"
#include "position.hpp"

namespace engine {

// The search's entry: the cached score when it is valid, else evaluate_nnue(pos, false); either way
// the value goes to the evaluation log. 0 while no network is installed.
int32_t evaluate(Position& pos);

enum class EvaluationParameter { FvScale, GtailT, GtailGain };
void set_evaluation_parameter(EvaluationParameter parameter, int32_t value);
int32_t evaluation_parameter(EvaluationParameter parameter);

// The on-change handler of "FV_SCALE", "GTAIL_T" and "GTAIL_GAIN": a spin option's text as a decimal
// integer, any other option's as 1 for "true" and 0 otherwise.
int32_t evaluation_parameter_value(bool spin, std::string_view text);

namespace nnue {

// The score of the network's raw output under the current parameters: scaled, stretched, clamped.
int32_t scale_output(int32_t raw);

// evaluate_nnue with a chosen implementation of the arithmetic and a given network (tests and
// benchmarks compare the two on one network).
template <Simd simd>
int32_t evaluate_with(ConstNetworkImage net, Position& pos, bool force);

}  // namespace nnue

}  // namespace engine
