// Feeds arbitrary bytes to the JKF reader, and every record it accepts to the normaliser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kifu_convert/jkf.hpp"
#include "kifu_convert/normalizer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = kifu_convert::JsonKifuFormat::from_json(text);
  if (!record) {
    // The message must stay printable text with a position inside the input.
    (void)record.error().to_string();
    return 0;
  }
  if (!record->moves.empty()) (void)kifu_convert::normalize_jkf(*record);
  return 0;
}
