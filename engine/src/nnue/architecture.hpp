// The network's shape, fixed at build time: the layer sizes, the byte layout of "nn.bin" and the layout
// of the network image the evaluation reads, with the constants the loader checks.
//
//   const int16_t* row = image.ft_weights() + size_t(feature) * nnue::HALF_DIMENSIONS;
//   static_assert(nnue::FILE_BODY_BYTES == 192'623'340);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "evaluate.hpp"

namespace engine::nnue {

// HalfKP(Friend): for each perspective, one feature per (own-king square, piece feature number).
inline constexpr int KING_SQUARES = 81;
inline constexpr int PIECE_FEATURES = 1548;
inline constexpr int FEATURE_COUNT = KING_SQUARES * PIECE_FEATURES;  // 125,388
inline constexpr int ACTIVE_PIECES = 38;                              // piece numbers 0..37, kings apart
inline constexpr int HALF_DIMENSIONS = NNUE_HALF_DIMENSIONS;         // 768
inline constexpr int TRANSFORMED_DIMENSIONS = 2 * HALF_DIMENSIONS;   // 1,536
inline constexpr int L1_OUTPUTS = 16;
inline constexpr int L2_INPUTS = 32;  // 16 used, held padded to 32
inline constexpr int L2_OUTPUTS = 32;
inline constexpr int OUTPUT_INPUTS = 32;
inline constexpr int L1_SHIFT = 7;  // the first activation divides by 128
inline constexpr int L2_SHIFT = 6;  // the second by 64
inline constexpr int ACTIVATION_MAX = 127;

// Header words and section hashes of the file.
inline constexpr uint32_t FILE_VERSION = 0x7AF32F16;
inline constexpr uint32_t HEADER_HASH = 0x3E5AA232;
inline constexpr uint32_t FEATURE_HASH = 0x5D69D3B8;
inline constexpr uint32_t LAYERS_HASH = 0x6333718A;
inline constexpr std::string_view QUANTISATION_TAG = "L1QB=128/i8";
inline constexpr std::string_view UNTAGGED_QUANTISATION = "L1QB=64/i8";
inline constexpr std::string_view TAG_PREFIX = "L1QB=";

// Sizes of the file's sections, in file order after the description.
inline constexpr size_t FILE_HEADER_BYTES = 12;
inline constexpr size_t HASH_BYTES = 4;
inline constexpr size_t FT_BIAS_BYTES = HALF_DIMENSIONS * sizeof(int16_t);
inline constexpr size_t FT_WEIGHT_BYTES = size_t{FEATURE_COUNT} * HALF_DIMENSIONS * sizeof(int16_t);
inline constexpr size_t L1_BIAS_BYTES = L1_OUTPUTS * sizeof(int32_t);
inline constexpr size_t L1_WEIGHT_BYTES = size_t{L1_OUTPUTS} * TRANSFORMED_DIMENSIONS;
inline constexpr size_t L2_BIAS_BYTES = L2_OUTPUTS * sizeof(int32_t);
inline constexpr size_t L2_WEIGHT_BYTES = size_t{L2_OUTPUTS} * L2_INPUTS;
inline constexpr size_t OUTPUT_BIAS_BYTES = sizeof(int32_t);
inline constexpr size_t OUTPUT_WEIGHT_BYTES = OUTPUT_INPUTS;
inline constexpr size_t FEATURE_SECTION_BYTES = HASH_BYTES + FT_BIAS_BYTES + FT_WEIGHT_BYTES;
inline constexpr size_t LAYER_PARAMETER_BYTES = L1_BIAS_BYTES + L1_WEIGHT_BYTES + L2_BIAS_BYTES + L2_WEIGHT_BYTES +
                                                OUTPUT_BIAS_BYTES + OUTPUT_WEIGHT_BYTES;
inline constexpr size_t LAYER_SECTION_BYTES = HASH_BYTES + LAYER_PARAMETER_BYTES;
// Everything after the description; a well-formed file has FILE_HEADER_BYTES + N + FILE_BODY_BYTES bytes.
inline constexpr size_t FILE_BODY_BYTES = FEATURE_SECTION_BYTES + LAYER_SECTION_BYTES;
static_assert(FILE_BODY_BYTES == 192'623'340);

// The network image: every block starts on a 64-byte boundary, unused bytes are zero.
inline constexpr size_t IMAGE_ALIGNMENT = 64;
constexpr size_t align_up(size_t n) {
  return (n + IMAGE_ALIGNMENT - 1) / IMAGE_ALIGNMENT * IMAGE_ALIGNMENT;
}
inline constexpr size_t IMAGE_FT_BIASES = 0;
inline constexpr size_t IMAGE_FT_WEIGHTS = align_up(IMAGE_FT_BIASES + FT_BIAS_BYTES);
inline constexpr size_t IMAGE_L1_BIASES = align_up(IMAGE_FT_WEIGHTS + FT_WEIGHT_BYTES);
inline constexpr size_t IMAGE_L1_WEIGHTS = align_up(IMAGE_L1_BIASES + L1_BIAS_BYTES);
inline constexpr size_t IMAGE_L2_BIASES = align_up(IMAGE_L1_WEIGHTS + L1_WEIGHT_BYTES);
inline constexpr size_t IMAGE_L2_WEIGHTS = align_up(IMAGE_L2_BIASES + L2_BIAS_BYTES);
inline constexpr size_t IMAGE_OUTPUT_BIAS = align_up(IMAGE_L2_WEIGHTS + L2_WEIGHT_BYTES);
inline constexpr size_t IMAGE_OUTPUT_WEIGHTS = align_up(IMAGE_OUTPUT_BIAS + OUTPUT_BIAS_BYTES);
// The shared section's size depends on this total, so it is fixed rather than derived: the tail after
// the output weights is padding.
inline constexpr size_t IMAGE_BYTES = 192'623'488;
static_assert(IMAGE_OUTPUT_WEIGHTS + OUTPUT_WEIGHT_BYTES <= IMAGE_BYTES);
static_assert(IMAGE_BYTES % 8 == 0, "the content hash reads whole 8-byte words");

// Positions of the regrouped layer weights: the four consecutive inputs of one group lie together for all
// outputs, so one non-zero group is one contiguous run of weights.
constexpr size_t l1_weight_offset(int output, int input) {
  return size_t(input / 4) * (L1_OUTPUTS * 4) + size_t(output) * 4 + size_t(input % 4);
}
constexpr size_t l2_weight_offset(int output, int input) {
  return size_t(input / 4) * (L2_OUTPUTS * 4) + size_t(output) * 4 + size_t(input % 4);
}

namespace internal {
inline std::string affine_text(std::string_view kind, int outputs, int inputs, const std::string& feeder) {
  return std::string(kind) + "[" + std::to_string(outputs) + "<-" + std::to_string(inputs) + "](" + feeder + ")";
}
inline std::string clipped_text(int outputs, const std::string& feeder) {
  return "ClippedReLU[" + std::to_string(outputs) + "](" + feeder + ")";
}
}  // namespace internal

// "Features=HalfKP(Friend)[125388->768x2],Network=AffineTransform[1<-32](...)", composed from the sizes.
// Inline, so that the network generator shares it without linking the engine.
inline std::string architecture_text() {
  const std::string features =
      "HalfKP(Friend)[" + std::to_string(FEATURE_COUNT) + "->" + std::to_string(HALF_DIMENSIONS) + "x2]";
  const std::string slice = "InputSlice[" + std::to_string(TRANSFORMED_DIMENSIONS) + "(0:" +
                            std::to_string(TRANSFORMED_DIMENSIONS) + ")]";
  const std::string l1 = internal::affine_text("AffineTransformSparseInput", L1_OUTPUTS, TRANSFORMED_DIMENSIONS, slice);
  const std::string l2 = internal::affine_text("AffineTransform", L2_OUTPUTS, L1_OUTPUTS, internal::clipped_text(L1_OUTPUTS, l1));
  const std::string out = internal::affine_text("AffineTransform", 1, OUTPUT_INPUTS, internal::clipped_text(L2_OUTPUTS, l2));
  return "Features=" + features + ",Network=" + out;
}

}  // namespace engine::nnue
