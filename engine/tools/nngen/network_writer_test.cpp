/*
 * Tests the generator at its edges: the arguments that become a recipe, the parameters that are
 * refused, and the size, holes and leftovers of the files written. The command-line test stops at
 * the parsed options. The others build a NetworkRecipe in code and hand it to a discarding sink,
 * to a path on disk or to memory, then look at success, lengths and the output bias. Whether the
 * engine's loader accepts the bytes is not checked here.
 */
#include "network_writer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "nnue/architecture.hpp"

namespace engine::nngen {
namespace {
namespace network_writer_test {

// A braced list builds the vector, which stays alive while parse_arguments views it through a
// span.
std::expected<GeneratorOptions, std::string> parse(std::vector<std::string_view> args) {
  return parse_arguments(args);
}

TEST(NetworkGenerator, CommandLine) {
  const auto zero = parse({"--out", "nn.bin", "--mode", "zero", "--bias", "1600"});
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(zero->out, "nn.bin");
  EXPECT_EQ(zero->recipe.mode, NetworkMode::Zero);
  // --bias ends up as an OutputBias entry in the same list that --set fills.
  ASSERT_EQ(zero->recipe.parameters.size(), 1u);
  EXPECT_EQ(zero->recipe.parameters[0].kind, ParameterKind::OutputBias);
  EXPECT_EQ(zero->recipe.parameters[0].value, 1600);

  const auto probe = parse({"--mode", "probe", "--set", "ft_weight:1548:0:40", "--set", "l1_weight:0:768:64",
                            "--corrupt", "extra-byte", "--description", "x", "--out", "a"});
  ASSERT_TRUE(probe.has_value());
  // The last field of --set is the value and those before it are the index. A feature is king x
  // 1548 + number, so 1548 is number 0 of king 1.
  EXPECT_EQ(probe->recipe.parameters[0].index, (std::vector<int64_t>{1548, 0}));
  EXPECT_EQ(probe->recipe.parameters[0].value, 40);
  EXPECT_EQ(probe->recipe.parameters[1].kind, ParameterKind::L1Weight);
  EXPECT_EQ(probe->recipe.corruption, Corruption::ExtraByte);
  EXPECT_EQ(probe->recipe.description, "x");

  const auto random = parse({"--mode", "random", "--seed", "42", "--out", "a"});
  ASSERT_TRUE(random.has_value());
  EXPECT_EQ(random->recipe.seed, 42u);

  const auto compact = parse({"--mode", "material", "--format", "compact", "--out", "a"});
  ASSERT_TRUE(compact.has_value());
  EXPECT_TRUE(compact->compact);
  EXPECT_FALSE(random->compact);

  // Apart from the fault named beside it each row is well formed, so a refusal can only come from
  // that fault.
  const std::vector<std::vector<std::string_view>> refused = {
      {"--out", "a", "--format", "compact"},     // compact holds the material network only
      {"--out", "a", "--mode", "material", "--format", "half"},  // no such format
      {"--mode", "zero"},                        // no --out
      {"--out"},                                 // no value
      {"--out", "a", "--mode", "dense"},         // no such mode
      {"--out", "a", "--set", "ft_weight:1:2"},  // a field short
      {"--out", "a", "--set", "l3_bias:0:1"},    // no such parameter
      {"--out", "a", "--bias", "12x"},           // not a number
      {"--out", "a", "--corrupt", "shorter"},    // no such corruption
      {"--out", "a", "--verbose", "1"},          // no such argument
  };
  for (const auto& args : refused) EXPECT_FALSE(parse(args).has_value()) << args.size();
}

TEST(NetworkGenerator, ParametersOutsideTheirRangesAreRefused) {
  class NullSink final : public ByteSink {
    // Private overrides still run, because the generator calls them through ByteSink. The bytes
    // are dropped: only the returned error matters.
    void write(const void*, size_t) override {}
    void zeros(size_t) override {}
  } sink;
  // Values and indices just past an end, for the most part: 128 and -129 lie one outside a signed
  // byte, dimension 768 follows 767, and feature 125388 is 81 x 1548, the first after the last
  // king's. 40000 is well above the 16-bit maximum of 32767.
  const std::vector<Parameter> refused = {
      {ParameterKind::L1Weight, {0, 0}, 128},        {ParameterKind::FtWeight, {0, 0}, 40000},
      {ParameterKind::FtBias, {768}, 1},             {ParameterKind::L2Weight, {32, 0}, 1},
      {ParameterKind::FtWeight, {125388, 0}, 1},     {ParameterKind::OutputWeight, {0}, -129},
  };
  for (const Parameter& p : refused) {
    // A fresh recipe for each parameter, so one refusal cannot hide that another was let through.
    NetworkRecipe recipe;
    recipe.parameters = {p};
    EXPECT_FALSE(generate_network(recipe, sink).has_value());
  }
}

TEST(NetworkGenerator, FilesAreSparseWhereTheNetworkIsZero) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("tavum-nngen-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "nn.bin").string();
  NetworkRecipe recipe;
  recipe.parameters = {{ParameterKind::OutputBias, {}, 1600}};
  ASSERT_TRUE(write_network_file(recipe, path).has_value());
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(static_cast<uint64_t>(st.st_size),
            nnue::FILE_HEADER_BYTES + default_description().size() + nnue::FILE_BODY_BYTES);
  // st_size counts the holes, st_blocks only the 512-byte units really allocated: a file of about
  // 192 MB must take less than 4 MiB of disk.
  EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, uint64_t{4} << 20);
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  // The last 36 bytes: the output bias, then the 32 output weights.
  std::vector<std::byte> bytes = generate_network_bytes(recipe);
  int32_t bias = 0;
  // Copied rather than read through a cast pointer, since the description's length can leave the
  // bias at an unaligned offset.
  std::memcpy(&bias, bytes.data() + bytes.size() - 36, 4);
  EXPECT_EQ(bias, 1600);
  std::filesystem::remove_all(folder);
}

TEST(NetworkGenerator, ACreateFailureLeavesNoFile) {
  const std::string path = "/nonexistent-folder-of-tavum/nn.bin";
  // The default recipe is a valid one, so the missing folder is the only reason to fail.
  const auto written = write_network_file(NetworkRecipe{}, path);
  EXPECT_FALSE(written.has_value());
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST(NetworkGenerator, TruncationsCutWhereTheyAre) {
  NetworkRecipe recipe;
  // Eleven bytes, which lets the table spell out its sizes: the 12-byte header and this text end
  // at byte 23.
  recipe.description = "L1QB=128/i8";
  const size_t whole = nnue::FILE_HEADER_BYTES + 11 + nnue::FILE_BODY_BYTES;
  struct Cut {
    Corruption corruption;
    size_t size;
  };
  // ShortDescription stops one byte early, at 22. HugeDescriptionLength and NoFeatureHash both
  // stop at 23 and differ only in the length word, so size alone does not tell them apart. The
  // feature section counts its own hash, which is why NoLayersHash is the description's end plus
  // that section.
  const Cut cuts[] = {{Corruption::Empty, 0},
                      {Corruption::ShortHeader, 11},
                      {Corruption::ShortDescription, 12 + 10},
                      {Corruption::HugeDescriptionLength, 12 + 11},
                      {Corruption::NoFeatureHash, 12 + 11},
                      {Corruption::ShortFeatures, 12 + 11 + nnue::FEATURE_SECTION_BYTES - 1},
                      {Corruption::NoLayersHash, 12 + 11 + nnue::FEATURE_SECTION_BYTES},
                      {Corruption::ShortLayers, whole - 1},
                      {Corruption::ExtraByte, whole + 1},
                      {Corruption::None, whole}};
  for (const Cut& c : cuts) {
    recipe.corruption = c.corruption;
    EXPECT_EQ(generate_network_bytes(recipe).size(), c.size) << static_cast<int>(c.corruption);
  }
}

}  // namespace network_writer_test
}  // namespace
}  // namespace engine::nngen
