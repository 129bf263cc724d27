// Feeds arbitrary bytes to the engine-output decoder as an engine's standard output, in two chunks
// split where the first byte says, and parses every line. Each line must be valid UTF-8 without a
// line feed, and every line the parser accepts must yield a result without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "src/engine_client/line_decoder.hpp"
#include "tavum_text/utf8.hpp"
#include "usi/engine_line.hpp"
#include "tavum_text/white_space.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  tavum::shogi::usi::EngineLineDecoder decoder;
  std::vector<tavum::shogi::usi::DecodedLine> lines;
  decoder.feed(bytes.substr(0, split), lines);
  decoder.feed(bytes.substr(split), lines);
  for (const auto& line : lines) {
    if (line.text.find('\n') != std::string::npos) std::abort();
    if (!tavum::text::is_valid_utf8(line.text)) std::abort();
    (void)usi::parse_engine_line(tavum::text::trim_white_space(line.text));
  }
  (void)usi::parse_engine_line(bytes);
  return 0;
}
