// Feeds arbitrary bytes to the CSA reader (which normalises what it reads); a refusal's text must
// still be produced.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kifu_convert/csa_reader.hpp"
#include "tavum_log/log.hpp"

// The readers warn about records cut short; fuzz inputs are mostly that, so only errors are logged.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavum::log::set_level(tavum::log::Level::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = kifu_convert::read_csa_text(text);
  if (!record) (void)record.error().debug_text();
  return 0;
}
