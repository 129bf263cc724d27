/*
 * Checks the compact weight file from both ends: that it survives writing and reading, that
 * damaged files are refused with a fitting message, and that the network expanded from it holds
 * the right sums. The tests share small_weights(), a nearly all-zero set with a few marked values,
 * and exact_weights(), which adds exact rows to it; the expected numbers further down are sums of
 * those marks, so changing a mark means changing them too. Damaged files are made either by
 * editing good bytes at known offsets or by writing weights whose sums are too large.
 */
#include "compact_weights.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "network_writer.hpp"

namespace engine::nngen {
namespace {
namespace compact_weights_test {

using namespace engine::nnue;

// Two buckets: the king on 5i (44, Black's own view) in bucket 1, every other square in bucket 0.
CompactWeights small_weights() {
  CompactWeights w = CompactWeights::zero(2);
  // Squares count nine to a file, so 44 is 4 x 9 + 8: the fifth file, ninth rank.
  w.bucket_of[44] = 1;
  // Piece feature 7, unit 3 gets a value in the shared part and in both buckets, so the two sums
  // differ: 100 - 30 = 70 and 100 + 20 = 120.
  w.piece[size_t{7} * HALF_DIMENSIONS + 3] = 100;
  w.king[(size_t{0} * PIECE_FEATURES + 7) * HALF_DIMENSIONS + 3] = -30;
  w.king[(size_t{1} * PIECE_FEATURES + 7) * HALF_DIMENSIONS + 3] = 20;
  // The last unit of a row, set in bucket 1 alone: a wrong row stride or bucket would move it or
  // make it show up for other kings.
  w.king[(size_t{1} * PIECE_FEATURES + 900) * HALF_DIMENSIONS + 767] = -5;
  w.ft_bias[0] = 12;
  // The layer marks sit mostly at the end of an array or of a row, and -128 and 127 are the limits
  // of int8, so a shifted or shortened field changes a mark.
  w.l1_bias[15] = -77;
  w.l1_weight[1535] = -128;
  w.l2_bias[31] = 9;
  // Output 1, input 1, since the rows are 32 wide.
  w.l2_weight[33] = 64;
  w.output_bias = 4321;
  w.output_weight[31] = 127;
  return w;
}

TEST(CompactWeights, TheFileReadsBackAsWritten) {
  const CompactWeights w = small_weights();
  const std::vector<std::byte> bytes = write_compact_weights(w);
  EXPECT_EQ(bytes.size(), compact_file_bytes(2));
  const auto back = read_compact_weights(bytes);
  ASSERT_TRUE(back.has_value()) << back.error();
  // CompactWeights has no operator==, so equal bytes after a second write stand for equality of
  // all the fields.
  EXPECT_EQ(write_compact_weights(*back), bytes);
  EXPECT_EQ(back->bucket_of, w.bucket_of);
  EXPECT_EQ(back->output_bias, 4321);
}

TEST(CompactWeights, FilesThatCannotBeExpandedAreRefusedWithTheReason) {
  const std::vector<std::byte> good = write_compact_weights(small_weights());
  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
    std::string error;
  };
  std::vector<Case> cases;
  // Works on a copy of the good file, so each case differs from it by its own change alone.
  auto edited = [&](auto change) {
    std::vector<std::byte> b = good;
    change(b);
    return b;
  };
  cases.push_back({"empty", {}, "not a compact network (no TVCNET01 header)"});
  // Byte 7 is the last character of the magic, the one that tells the formats apart.
  cases.push_back({"another magic", edited([](auto& b) { b[7] = std::byte{'3'}; }), "not a compact network"});
  // The reader now looks for a unit count behind the first format's part, but the file ends
  // exactly there, four bytes too early.
  cases.push_back({"exact rows announced, none there", edited([](auto& b) { b[7] = std::byte{'2'}; }),
                   "too short for 2 buckets and exact king-square rows"});
  // Byte 8 is the low byte of the little-endian bucket count, whose other bytes are already 0.
  cases.push_back({"no bucket", edited([](auto& b) { b[8] = std::byte{0}; }), "king bucket count 0 is outside 1 to 16"});
  // The size no longer fits 17 buckets either; the message names the count because that is checked
  // first.
  cases.push_back({"17 buckets", edited([](auto& b) { b[8] = std::byte{17}; }), "king bucket count 17 is outside"});
  cases.push_back({"one byte short", edited([](auto& b) { b.pop_back(); }), "expected for 2 buckets"});
  // The bucket table starts at 12, behind 8 bytes of magic and 4 of count, so this is king square
  // 3. With two buckets, 2 is the first number that does not exist.
  cases.push_back({"a bucket that does not exist", edited([](auto& b) { b[12 + 3] = std::byte{2}; }),
                   "king bucket 2 does not exist"});
  CompactWeights overflowing = small_weights();
  // Each part fits 16 bits by itself, but 30000 + 3000 = 33000 is above 32767.
  overflowing.piece[0] = 30000;
  overflowing.king[0] = 3000;
  cases.push_back({"a sum beyond 16 bits", write_compact_weights(overflowing), "leaves 16 bits"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_compact_weights(c.bytes);
    // Must stop the test here: error() may not be called on a result that holds a value.
    ASSERT_FALSE(read.has_value());
    EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
  }
  EXPECT_FALSE(read_compact_weights_file("/nonexistent/net.tvcnet").has_value());
}

// small_weights() with exact king-square rows for its first four units.
CompactWeights exact_weights() {
  CompactWeights w = small_weights();
  w.exact_units = 4;
  w.exact.assign(size_t{KING_SQUARES} * PIECE_FEATURES * 4, 0);
  // The rows are four units wide here, hence the factor 4. King square 44, piece feature 7, unit 3
  // lands on the place that already sums to 120.
  w.exact[(size_t{44} * PIECE_FEATURES + 7) * 4 + 3] = 1000;
  // The neighbouring king square, in bucket 0, at a unit where the piece and king parts are 0, so
  // the expanded value is -7 itself.
  w.exact[(size_t{43} * PIECE_FEATURES + 7) * 4 + 0] = -7;
  return w;
}

TEST(CompactWeights, ExactKingSquareRowsReadBackAndAreCheckedLikeTheOthers) {
  const std::vector<std::byte> bytes = write_compact_weights(exact_weights());
  EXPECT_EQ(bytes.size(), compact_file_bytes(2, 4));
  EXPECT_EQ(std::memcmp(bytes.data(), "TVCNET02", 8), 0);
  const auto back = read_compact_weights(bytes);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->exact_units, 4u);
  EXPECT_EQ(write_compact_weights(*back), bytes);
  // Without exact rows the file stays the first format, byte for byte.
  EXPECT_EQ(std::memcmp(write_compact_weights(small_weights()).data(), "TVCNET01", 8), 0);

  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
    std::string error;
  };
  std::vector<Case> cases;
  std::vector<std::byte> no_units = bytes;
  // The unit count starts where a file of the first format with two buckets would end.
  std::memset(no_units.data() + compact_file_bytes(2), 0, 4);
  cases.push_back({"no unit", no_units, "exact king-square rows for 0 units"});
  // Drops one int16. The unit count is still intact, so the message can name the 4 units.
  std::vector<std::byte> short_of_rows(bytes.begin(), bytes.end() - 2);
  cases.push_back({"one row value short", short_of_rows, "and exact rows of 4 units"});
  CompactWeights overflowing = exact_weights();
  // Passes the check per bucket, with 32000 in bucket 1 and 31970 in bucket 0. Only the exact row
  // of king square 44 takes it to 33000, so this reaches the check per king square.
  overflowing.piece[size_t{7} * HALF_DIMENSIONS + 3] = 32000;
  overflowing.king[(size_t{1} * PIECE_FEATURES + 7) * HALF_DIMENSIONS + 3] = 0;
  cases.push_back({"a sum beyond 16 bits on one king square", write_compact_weights(overflowing),
                   "feature weight of king square 44 leaves 16 bits"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_compact_weights(c.bytes);
    ASSERT_FALSE(read.has_value());
    EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
  }
}

// The generator's file in memory, at the offset of a feature row.
int16_t ft_weight_in(const std::vector<std::byte>& file, size_t feature, size_t dim) {
  // The description's length shifts all that follows, so the offset is computed from it and the
  // value is copied out with memcpy, which needs no alignment.
  const size_t description = default_description().size();
  const size_t at = FILE_HEADER_BYTES + description + HASH_BYTES + FT_BIAS_BYTES +
                    (feature * HALF_DIMENSIONS + dim) * sizeof(int16_t);
  int16_t v;
  std::memcpy(&v, file.data() + at, sizeof v);
  return v;
}

TEST(CompactWeights, ExpandWritesEachRowAsThePieceRowPlusItsKingBucketsRow) {
  NetworkRecipe recipe;
  recipe.mode = NetworkMode::Expand;
  recipe.compact = std::make_shared<const CompactWeights>(small_weights());
  const std::vector<std::byte> file = generate_network_bytes(recipe);
  ASSERT_EQ(file.size(), FILE_HEADER_BYTES + default_description().size() + FILE_BODY_BYTES);
  struct Case {
    int king;
    int piece;
    int dim;
    int16_t expected;
  };
  // Besides the marked places, these look at the last king square, at the square next to 44 and at
  // the unit next to 3, where a wrong stride or bucket would show.
  const Case cases[] = {
      {44, 7, 3, 120},   // bucket 1: 100 + 20
      {0, 7, 3, 70},     // bucket 0: 100 - 30
      {80, 7, 3, 70},
      {44, 900, 767, -5},
      {43, 900, 767, 0},
      {44, 7, 4, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ft_weight_in(file, size_t(c.king) * PIECE_FEATURES + size_t(c.piece), size_t(c.dim)), c.expected)
        << c.king << " " << c.piece << " " << c.dim;
  // The layers follow the features' section as the compact file holds them.
  const size_t layers = file.size() - LAYER_PARAMETER_BYTES;
  // Found from the end of the file: the output weights come last and the output bias right before
  // them.
  int32_t output_bias;
  std::memcpy(&output_bias, file.data() + file.size() - OUTPUT_WEIGHT_BYTES - OUTPUT_BIAS_BYTES, sizeof output_bias);
  EXPECT_EQ(output_bias, 4321);
  EXPECT_EQ(static_cast<int8_t>(file[file.size() - 1]), 127);
  int32_t l1_last_bias;
  // The first layer's biases open the layer section, and index 15 is the last of the 16.
  std::memcpy(&l1_last_bias, file.data() + layers + 15 * sizeof(int32_t), sizeof l1_last_bias);
  EXPECT_EQ(l1_last_bias, -77);
  // The same weights give the same bytes.
  EXPECT_EQ(generate_network_bytes(recipe), file);

  // Exact king-square rows add to their units on their own king square only.
  NetworkRecipe exact_recipe = recipe;
  exact_recipe.compact = std::make_shared<const CompactWeights>(exact_weights());
  const std::vector<std::byte> with_exact = generate_network_bytes(exact_recipe);
  // King square 42 shares bucket 0 with 43 but has no exact values, so it must stay 0. Unit 767
  // lies beyond the four exact units and keeps its earlier sum.
  const Case exact_cases[] = {
      {44, 7, 3, 1120},  // 100 + 20 + 1000
      {43, 7, 3, 70},
      {43, 7, 0, -7},
      {42, 7, 0, 0},
      {44, 900, 767, -5},
  };
  for (const Case& c : exact_cases)
    EXPECT_EQ(ft_weight_in(with_exact, size_t(c.king) * PIECE_FEATURES + size_t(c.piece), size_t(c.dim)), c.expected)
        << c.king << " " << c.piece << " " << c.dim;

  // Expand mode with no weights set has to come back as an error. The sink is there because the
  // call needs one, and it discards what it gets.
  NetworkRecipe without;
  without.mode = NetworkMode::Expand;
  class NullSink final : public ByteSink {
    void write(const void*, size_t) override {}
    void zeros(size_t) override {}
  } sink;
  EXPECT_EQ(generate_network(without, sink).error(), "expand needs --weights");
}

// The trainer starts from the material network in compact form: expanded, it must be the material
// network itself, byte for byte.
TEST(CompactWeights, TheCompactMaterialNetworkExpandsToTheMaterialNetwork) {
  // The comparison covers the whole files, whose feature weights alone take 81 x 1548 x 768 x 2 =
  // 192595968 bytes each.
  NetworkRecipe material;
  material.mode = NetworkMode::Material;
  NetworkRecipe expanded;
  expanded.mode = NetworkMode::Expand;
  expanded.compact = std::make_shared<const CompactWeights>(material_compact_weights(4));
  EXPECT_EQ(expanded.compact->buckets, 4u);
  EXPECT_TRUE(generate_network_bytes(expanded) == generate_network_bytes(material));
}

TEST(CompactWeights, TheCommandLineReadsTheWeightsFile) {
  const std::string path = ::testing::TempDir() + "/compact_weights_test.tvcnet";
  {
    const std::vector<std::byte> bytes = write_compact_weights(small_weights());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before parse_arguments() opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  // The views point into path, which has to outlive them.
  std::vector<std::string_view> args = {"--mode", "expand", "--weights", path, "--out", "nn.bin"};
  const auto options = parse_arguments(args);
  ASSERT_TRUE(options.has_value()) << options.error();
  EXPECT_EQ(options->recipe.mode, NetworkMode::Expand);
  // The weights are loaded while the arguments are parsed, which is why the missing file below
  // already makes parsing fail.
  ASSERT_NE(options->recipe.compact, nullptr);
  EXPECT_EQ(options->recipe.compact->output_bias, 4321);
  std::vector<std::string_view> missing = {"--mode", "expand", "--weights", "/nonexistent", "--out", "nn.bin"};
  EXPECT_FALSE(parse_arguments(missing).has_value());
  std::remove(path.c_str());
}

}  // namespace compact_weights_test
}  // namespace
}  // namespace engine::nngen
