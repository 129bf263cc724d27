// Feeds arbitrary record-file bytes to the CSA reader (which normalises what it reads).
#include <cstddef>
#include <cstdint>

#include "fuzz/record_text_fuzz.hpp"
#include "kifu_convert/csa_reader.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavum::fuzz::log_errors_only();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tavum::fuzz::read_record_bytes(data, size, kifu_convert::read_csa_text);
}
