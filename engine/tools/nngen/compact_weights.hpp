// The trained network as the repository keeps it: the feature weights factorised into a part of each
// piece feature that does not depend on the king and a part per coarse king bucket, and the layers as
// the engine's file has them. nngen's expand mode writes the full HalfKP file from it, whose feature
// row for king square k and piece feature p is piece[p] + king[bucket_of[k]][p]: exact integer sums,
// so every build writes the same bytes.
//
// The file, little-endian, nothing between the parts:
//   "TVCNET01"; uint32 bucket count B (1 to 16); uint8 bucket_of[81] (by the own king's square as its
//   side sees the board); int16 piece[1548][768]; int16 king[B][1548][768]; int16 ft_bias[768];
//   int32 l1_bias[16]; int8 l1_weight[16][1536]; int32 l2_bias[32]; int8 l2_weight[32][32] (inputs 16
//   to 31 zero); int32 output_bias; int8 output_weight[32].
// "TVCNET02" is the same followed by a row per piece feature and exact king square for the first E
// units, added to the two above: uint32 E (1 to 768); int16 exact[81][1548][E].
//
//   auto weights = read_compact_weights_file("engine/network/tavum.tvcnet");
//   recipe.mode = NetworkMode::Expand;
//   recipe.compact = std::make_shared<CompactWeights>(std::move(*weights));
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nnue/architecture.hpp"

namespace engine::nngen {

inline constexpr std::string_view COMPACT_MAGIC = "TVCNET01";
inline constexpr std::string_view COMPACT_EXACT_MAGIC = "TVCNET02";
inline constexpr uint32_t MAX_KING_BUCKETS = 16;

struct CompactWeights {
  uint32_t buckets = 1;
  std::array<uint8_t, nnue::KING_SQUARES> bucket_of{};
  std::vector<int16_t> piece;  // [PIECE_FEATURES][HALF_DIMENSIONS]
  std::vector<int16_t> king;   // [buckets][PIECE_FEATURES][HALF_DIMENSIONS]
  std::array<int16_t, nnue::HALF_DIMENSIONS> ft_bias{};
  std::array<int32_t, nnue::L1_OUTPUTS> l1_bias{};
  std::array<int8_t, nnue::L1_OUTPUTS * nnue::TRANSFORMED_DIMENSIONS> l1_weight{};  // output-major
  std::array<int32_t, nnue::L2_OUTPUTS> l2_bias{};
  std::array<int8_t, nnue::L2_OUTPUTS * nnue::L2_INPUTS> l2_weight{};
  int32_t output_bias = 0;
  std::array<int8_t, nnue::OUTPUT_INPUTS> output_weight{};
  uint32_t exact_units = 0;   // the first units that have exact king-square rows (TVCNET02)
  std::vector<int16_t> exact;  // [KING_SQUARES][PIECE_FEATURES][exact_units]

  // All zero with `buckets` buckets, every king square in bucket 0.
  static CompactWeights zero(uint32_t buckets);
  // The full file's row of `feature` (king x 1548 + piece feature) into `out`; false when it is all 0.
  bool row(int feature, std::span<int16_t, nnue::HALF_DIMENSIONS> out) const;
};

// The file's size for B buckets and E units with exact king-square rows.
size_t compact_file_bytes(uint32_t buckets, uint32_t exact_units = 0);

std::vector<std::byte> write_compact_weights(const CompactWeights& weights);
// Refuses a wrong magic, a bucket count, bucket number or exact unit count out of range, a size that is
// not the one the counts give, and a feature row whose sum leaves 16 bits.
std::expected<CompactWeights, std::string> read_compact_weights(std::span<const std::byte> bytes);
std::expected<CompactWeights, std::string> read_compact_weights_file(const std::string& path);

}  // namespace engine::nngen
