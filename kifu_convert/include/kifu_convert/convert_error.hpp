// The error of the record readers (KIF, KI2, CSA) and its debug text, which record import logs and
// passes on as the cause of a failed import.
//
//   kifu_convert::ConvertError error{kifu_convert::ConvertError::Kind::Kif, "bad line"};
//   error.debug_text();  // Kif("bad line")
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tavum_text/debug_quote.hpp"

namespace kifu_convert {

struct ConvertError {
  // In this order; `Io`, `Json`, `Decode` and `FileExtension` are raised by nothing here.
  enum class Kind : std::uint8_t { Io, Csa, Json, CsaConvert, Kif, Ki2, Decode, FileExtension, Normalize };

  Kind kind = Kind::Kif;
  // The payload: the reader's message, the normaliser's display text, the fixed CSA conversion text,
  // or, for `Csa`, the parser error's debug name ("ParseError"). Empty for `Decode` and `FileExtension`.
  std::string text;

  // The variant name, then for a variant with payload the payload in parentheses: a text payload in
  // double quotes with backslash escapes, the `Csa` payload as its bare debug name.
  std::string debug_text() const;

  friend bool operator==(const ConvertError&, const ConvertError&) = default;
};

// The debug forms of record errors quote their texts with the one debug quoter of tavum_text.
using ::tavum::text::debug_quote;

}  // namespace kifu_convert
