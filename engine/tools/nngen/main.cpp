// tavum-nngen: writes an engine network file; the build runs it in material mode for the default network.
#include <cstdio>
#include <string_view>
#include <vector>

#include "network_writer.hpp"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto options = engine::nngen::parse_arguments(args);
  if (!options) {
    std::fprintf(stderr, "tavum-nngen: %s\n%s", options.error().c_str(), engine::nngen::usage_text().c_str());
    return 2;
  }
  if (const auto written = engine::nngen::write_network_file(options->spec, options->out); !written) {
    std::fprintf(stderr, "tavum-nngen: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
