// tavum-nngen: writes an engine network file; the build runs it in material mode for the default network.
#include <cstdio>
#include <cstddef>
#include <string_view>
#include <vector>

#include "compact_weights.hpp"
#include "network_writer.hpp"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto options = engine::nngen::parse_arguments(args);
  if (!options) {
    std::fprintf(stderr, "tavum-nngen: %s\n%s", options.error().c_str(), engine::nngen::usage_text().c_str());
    return 2;
  }
  if (options->compact) {
    // The trainer's starting point: four king buckets, as it trains them.
    const std::vector<std::byte> bytes =
        engine::nngen::write_compact_weights(engine::nngen::material_compact_weights(4));
    std::FILE* out = std::fopen(options->out.c_str(), "wb");
    const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (!out || std::fclose(out) != 0 || !written) {
      std::fprintf(stderr, "tavum-nngen: cannot write %s\n", options->out.c_str());
      return 1;
    }
    return 0;
  }
  if (const auto written = engine::nngen::write_network_file(options->recipe, options->out); !written) {
    std::fprintf(stderr, "tavum-nngen: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
