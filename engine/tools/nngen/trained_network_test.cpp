// The repository's trained network (engine/network/): expanded, it evaluates each position of the
// trainer's check table as the trainer's integer arithmetic did; the build's program ships exactly that
// expansion; and a bench on it searches the number of nodes recorded here. Without a trained network
// in the tree (the program then ships the material one) there is nothing to check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "board_test_support.hpp"
#include "compact_weights.hpp"
#include "engine_process.hpp"
#include "nnue/murmur_hash.hpp"
#include "nnue_test_support.hpp"

namespace engine {
namespace {
namespace trained_network_test {

// A change of the network changes it on purpose, and this value with it.
constexpr uint64_t SHIPPED_BENCH_NODES_AT_DEPTH_6 = 21210;

const std::string NETWORK_FOLDER = std::string(TAVUM_SOURCE_DIR) + "/engine/network/";

#define SKIP_WITHOUT_A_TRAINED_NETWORK()                                                  \
  if (!std::filesystem::exists(NETWORK_FOLDER + "tavum.tvcnet"))                          \
  GTEST_SKIP() << "no trained network in " << NETWORK_FOLDER << ": the program ships the material network"

nngen::NetworkRecipe trained_recipe() {
  auto weights = nngen::read_compact_weights_file(NETWORK_FOLDER + "tavum.tvcnet");
  EXPECT_TRUE(weights.has_value()) << weights.error();
  nngen::NetworkRecipe recipe;
  recipe.mode = nngen::NetworkMode::Expand;
  if (weights) recipe.compact = std::make_shared<const nngen::CompactWeights>(std::move(*weights));
  return recipe;
}

TEST(TrainedNetwork, TheExpansionEvaluatesTheCheckTableAsTheTrainerDid) {
  SKIP_WITHOUT_A_TRAINED_NETWORK();
  const ZeroedBlock image = nnue_testing::testing_network(trained_recipe());
  std::ifstream check(NETWORK_FOLDER + "check.txt");
  int rows = 0;
  for (std::string line; std::getline(check, line);) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const int32_t expected = std::stoi(line.substr(0, tab));
    const std::string sfen = line.substr(tab + 1);
    core_testing::TestPosition scalar(sfen), native(sfen);
    EXPECT_EQ(nnue::evaluate_with<nnue::Simd::Scalar>(ConstNetworkImage{image.data()}, scalar.pos, true), expected)
        << sfen;
    EXPECT_EQ(nnue::evaluate_with<nnue::NATIVE_SIMD>(ConstNetworkImage{image.data()}, native.pos, true), expected)
        << sfen;
    ++rows;
  }
  EXPECT_GE(rows, 32);
}

// Hashes what the generator writes, holes included, 64 KB at a time.
class HashingSink final : public nngen::ByteSink {
 public:
  void write(const void* data, size_t n) override {
    const auto* p = static_cast<const std::byte*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
    drain(false);
  }
  void zeros(size_t n) override {
    bytes_.resize(bytes_.size() + n);
    drain(false);
  }
  std::vector<uint64_t> finish() {
    drain(true);
    return hashes_;
  }

 private:
  static constexpr size_t CHUNK = 1 << 16;
  void drain(bool all) {
    size_t at = 0;
    while (bytes_.size() - at >= CHUNK || (all && at < bytes_.size())) {
      const size_t n = std::min(CHUNK, bytes_.size() - at);
      hashes_.push_back(murmur_hash64a(std::span<const std::byte>(bytes_.data() + at, n)));
      at += n;
    }
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  std::vector<std::byte> bytes_;
  std::vector<uint64_t> hashes_;
};

TEST(TrainedNetwork, TheProgramShipsTheExpansionByteForByte) {
  SKIP_WITHOUT_A_TRAINED_NETWORK();
  HashingSink generated;
  ASSERT_TRUE(nngen::generate_network(trained_recipe(), generated).has_value());
  HashingSink shipped;
  std::ifstream in(TAVUM_SHIPPED_NETWORK, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
    shipped.write(buffer.data(), static_cast<size_t>(in.gcount()));
  EXPECT_EQ(shipped.finish(), generated.finish());
}

TEST(TrainedNetwork, ABenchOnItSearchesTheRecordedNodes) {
  SKIP_WITHOUT_A_TRAINED_NETWORK();
  const testing::EngineFolder folder(TAVUM_SHIPPED_NETWORK);
  const testing::EngineRun run = folder.run(
      "setoption name Threads value 1\nsetoption name USI_Hash value 16\nbench 16 1 6 default depth\nquit\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::smatch match;
  ASSERT_TRUE(std::regex_search(run.err, match, std::regex("Nodes searched  : ([0-9]+)\n"))) << run.err;
  EXPECT_EQ(std::stoull(match[1].str()), SHIPPED_BENCH_NODES_AT_DEPTH_6);
}

}  // namespace trained_network_test
}  // namespace
}  // namespace engine
