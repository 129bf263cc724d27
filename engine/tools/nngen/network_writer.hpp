// The network generator: writes "nn.bin" files in the engine's format from a description of the network
// wanted, for the build's default network and for the tests' crafted and corrupted cases. Runs of zero
// bytes become holes, so a mostly zero 192 MB file costs little disk.
//
//   NetworkRecipe recipe{.mode = NetworkMode::Zero};
//   recipe.parameters.push_back({ParameterKind::OutputBias, {}, 1600});
//   std::vector<std::byte> bytes = generate_network_bytes(recipe);
//   write_network_file(recipe, "eval/nn.bin");   // or through the tavum-nngen program
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::nngen {

enum class NetworkMode {
  Zero,      // every parameter 0
  Random,    // seeded random parameters in ranges that keep every layer between its clamps
  Probe,     // zero, plus the listed parameters: the tests' crafted cases
  Material,  // the value follows the material balance from the side to move's view
  Expand,    // the trained network of `compact`, expanded to the full feature table
};

// One parameter, addressed as in the file: indices in file order, the feature as king x 1548 + number.
enum class ParameterKind { FtBias, FtWeight, L1Bias, L1Weight, L2Bias, L2Weight, OutputBias, OutputWeight };
struct Parameter {
  ParameterKind kind;
  std::vector<int64_t> index;  // FtBias {dim}, FtWeight {feature, dim}, L1Weight {output, input}, ...
  int64_t value;
};

// Faults the tests need, each producing one failure (or warning) of the loader.
enum class Corruption {
  None,
  Empty,               // no byte at all
  ShortHeader,         // 11 bytes
  BadVersion,          // version word off by one
  BadHeaderHash,       // warns only
  HugeDescriptionLength,  // the length word says 4 GiB, the file is small
  ShortDescription,    // the file ends inside the description
  NoFeatureHash,       // the file ends after the description
  ShortFeatures,       // the file ends one byte before the end of the feature weights
  BadFeatureHash,      // warns only
  NoLayersHash,        // the file ends after the feature weights
  ShortLayers,         // the file ends one byte before the end
  BadLayersHash,       // warns only
  ExtraByte,           // one byte after the output weights
};

struct CompactWeights;

struct NetworkRecipe {
  NetworkMode mode = NetworkMode::Zero;
  uint64_t seed = 0;               // Random
  std::shared_ptr<const CompactWeights> compact;  // Expand
  std::vector<Parameter> parameters;  // applied on top of the mode's parameters
  // The description; nothing gives the architecture text with this build's quantisation tag.
  std::optional<std::string> description;
  Corruption corruption = Corruption::None;
};

// The description a well-formed file of this build carries.
std::string default_description();

// Where file bytes go: data, and runs of zeros.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(const void* data, size_t n) = 0;
  virtual void zeros(size_t n) = 0;
};

// Writes the file the NetworkRecipe describes into `sink`; an error text for a parameter outside its range.
std::expected<void, std::string> generate_network(const NetworkRecipe& recipe, ByteSink& sink);
// The whole file in memory (192 MB for a complete network). Aborts the caller's test on a bad recipe.
std::vector<std::byte> generate_network_bytes(const NetworkRecipe& recipe);
// Writes the file (sparse where it is zero) through a temporary name, so a failed run leaves no half file.
std::expected<void, std::string> write_network_file(const NetworkRecipe& recipe, const std::string& path);

// The program's command line: --out PATH, --mode zero|random|probe|material|expand, --weights PATH (the
// compact network expand reads), --format full|compact, --bias N, --seed N, --set KIND:I[:J]:VALUE (repeatable), --description
// TEXT, --corrupt NAME.
// The material network in the compact form, every king bucket zero: where training starts, so that a
// network learns what the position adds to the balance instead of the balance itself.
CompactWeights material_compact_weights(uint32_t buckets);

struct GeneratorOptions {
  NetworkRecipe recipe;
  std::string out;
  bool compact = false;  // --format compact: the compact weights of the mode (material only)
};
std::expected<GeneratorOptions, std::string> parse_arguments(std::span<const std::string_view> args);
std::string usage_text();

}  // namespace engine::nngen
