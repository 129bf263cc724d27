// Shared set-up of the network tests: networks made by the generator and parsed into images, feature
// indices by king square and piece feature number, and a scratch folder.
//
//   ZeroedBlock net = testing_network(probe({output_bias(1600)}));
//   TempFolder folder;  write_network(folder.path() / "eval", recipe);
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

#include "network_writer.hpp"
#include "temp_folder.hpp"
#include "nnue/architecture.hpp"
#include "nnue/byte_source.hpp"
#include "nnue/network_file.hpp"
#include "nnue/network_storage.hpp"
#include "nnue/nnue_evaluate.hpp"

namespace engine::nnue_testing {

using engine::testing::TempFolder;
using nngen::NetworkMode;
using nngen::NetworkRecipe;
using nngen::Parameter;
using nngen::ParameterKind;

inline int64_t feature(int king_square, int piece_feature) {
  return int64_t{king_square} * nnue::PIECE_FEATURES + piece_feature;
}

inline Parameter ft_bias(int dim, int64_t v) {
  return {ParameterKind::FtBias, {dim}, v};
}
inline Parameter ft_weight(int64_t feature_index, int dim, int64_t v) {
  return {ParameterKind::FtWeight, {feature_index, dim}, v};
}
inline Parameter l1_bias(int o, int64_t v) {
  return {ParameterKind::L1Bias, {o}, v};
}
inline Parameter l1_weight(int o, int c, int64_t v) {
  return {ParameterKind::L1Weight, {o, c}, v};
}
inline Parameter l2_bias(int o, int64_t v) {
  return {ParameterKind::L2Bias, {o}, v};
}
inline Parameter l2_weight(int o, int c, int64_t v) {
  return {ParameterKind::L2Weight, {o, c}, v};
}
inline Parameter output_bias(int64_t v) {
  return {ParameterKind::OutputBias, {}, v};
}
inline Parameter output_weight(int c, int64_t v) {
  return {ParameterKind::OutputWeight, {c}, v};
}

// Recipes without designated initializers (which warn about the fields left out).
inline NetworkRecipe probe(std::vector<Parameter> parameters) {
  NetworkRecipe recipe;
  recipe.mode = NetworkMode::Probe;
  recipe.parameters = std::move(parameters);
  return recipe;
}
inline NetworkRecipe corrupted(nngen::Corruption corruption, std::optional<std::string> description = {}) {
  NetworkRecipe recipe;
  recipe.corruption = corruption;
  recipe.description = std::move(description);
  return recipe;
}
inline NetworkRecipe random_network(uint64_t seed) {
  NetworkRecipe recipe;
  recipe.mode = NetworkMode::Random;
  recipe.seed = seed;
  return recipe;
}
inline NetworkRecipe material_network() {
  NetworkRecipe recipe;
  recipe.mode = NetworkMode::Material;
  return recipe;
}

// A generated file kept as its data and its zero runs: a mostly zero network costs a few pages, and
// parsing it leaves the image's zero pages untouched.
class SparseFile final : public nngen::ByteSink, public ByteSource {
 public:
  void write(const void* data, size_t n) override {
    const auto* p = static_cast<const std::byte*>(data);
    // Data goes into blocks that never grow, so a dense network is never copied by a growing vector.
    // A run of data starts with a small block and doubles it with each block it fills: a network
    // whose data rows alternate with zero runs reserves little for each (a large reservation apiece
    // made the sanitizer build map and poison some 16 MB for every short run).
    constexpr size_t FIRST_BLOCK = size_t{64} << 10;
    constexpr size_t LARGEST_BLOCK = size_t{16} << 20;
    const bool after_data = !segments_.empty() && !segments_.back().zero;
    if (!after_data || segments_.back().data.size() + n > segments_.back().data.capacity()) {
      const size_t capacity = after_data ? std::min(2 * segments_.back().data.capacity(), LARGEST_BLOCK) : FIRST_BLOCK;
      segments_.push_back({false, 0, {}});
      segments_.back().data.reserve(std::max(capacity, n));
    }
    segments_.back().data.insert(segments_.back().data.end(), p, p + n);
    size_ += n;
  }
  void zeros(size_t n) override {
    if (segments_.empty() || !segments_.back().zero) segments_.push_back({true, 0, {}});
    segments_.back().zero_bytes += n;
    size_ += n;
  }

  uint64_t remaining() const override { return size_ - position_; }
  bool read(void* destination, size_t n) override { return copy(destination, n, false); }
  bool read_into_zeroed(void* destination, size_t n) override { return copy(destination, n, true); }
  void skip(uint64_t n) override { position_ += n; }

 private:
  struct Segment {
    bool zero;
    size_t zero_bytes;
    std::vector<std::byte> data;
    size_t size() const { return zero ? zero_bytes : data.size(); }
  };

  bool copy(void* destination, size_t n, bool zeroed) {
    auto* out = static_cast<std::byte*>(destination);
    uint64_t start = 0;
    for (const Segment& s : segments_) {
      const uint64_t end = start + s.size();
      if (n > 0 && position_ < end) {
        const size_t within = static_cast<size_t>(position_ - start);
        const size_t take = std::min<size_t>(n, s.size() - within);
        if (!s.zero)
          std::memcpy(out, s.data.data() + within, take);
        else if (!zeroed)
          std::memset(out, 0, take);
        out += take;
        n -= take;
        position_ += take;
      }
      start = end;
    }
    return n == 0;
  }

  std::vector<Segment> segments_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

// The parsed image of a generated network; fails the test when the file does not load.
inline ZeroedBlock testing_network(const NetworkRecipe& recipe) {
  SparseFile file;
  const auto generated = nngen::generate_network(recipe, file);
  EXPECT_TRUE(generated.has_value()) << generated.error();
  ParsedNetwork parsed = parse_network(file);
  EXPECT_EQ(parsed.code, ResultCode::Success);
  return std::move(parsed.image);
}

// Writes the file the NetworkRecipe describes as <folder>/<eval_dir>/nn.bin.
inline void write_network(const std::filesystem::path& eval_folder, const NetworkRecipe& recipe) {
  std::filesystem::create_directories(eval_folder);
  const auto written = nngen::write_network_file(recipe, (eval_folder / "nn.bin").string());
  ASSERT_TRUE(written.has_value()) << written.error();
}

}  // namespace engine::nnue_testing

namespace engine::nnue_testing {

// An evaluator of its own with a generated network installed privately.
class TestEvaluator : public Evaluator {
 public:
  explicit TestEvaluator(const NetworkRecipe& recipe) {
    network().install(testing_network(recipe), SharingSettings{false, ""});
  }
};

}  // namespace engine::nnue_testing
