// What the KIF, KI2 and CSA fuzz targets share: the input is a record file's bytes, decoded as record
// import decodes a file (a byte-order mark's encoding, else UTF-8, else Shift_JIS) before the reader
// sees it. The readers thus get the text they get in use, the decoders are fuzzed on the way, and
// the shared fixtures, many of them Shift_JIS, seed the targets as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kifu_convert/read_report.hpp"
#include "kifu_convert/src/testing/record_testing.hpp"
#include "tavum_log/log.hpp"

namespace tavum::fuzz {

// The readers warn about records cut short; fuzz inputs are mostly that, so only errors are logged.
inline void log_errors_only() {
  tavum::log::set_level(tavum::log::Level::Error);
}

// Decodes the bytes and reads them, with the report of what was left unread; a refusal's text must
// still be produced.
template <typename Reader>
int read_record_bytes(const std::uint8_t* data, std::size_t size, Reader read) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto text = kifu_convert::testing::decode_record_bytes(bytes);
  if (!text) return 0;
  kifu_convert::ReadReport unread;
  auto record = read(*text, &unread);
  if (!record) (void)record.error().debug();
  return 0;
}

}  // namespace tavum::fuzz
