// The error of the record readers (KIF, KI2, CSA) and its debug text, which record import logs and
// passes on as the cause of a failed import.
//
//   kifu_convert::ConvertError error(kifu_convert::ConvertError::Kif{"bad line"});
//   error.debug();  // Kif("bad line")
//   kifu_convert::ConvertError(kifu_convert::ConvertError::Csa{{.line = 3}}).debug();  // Csa(ParseError)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"
#include "tavum_text/debug_quote.hpp"

namespace kifu_convert {

inline constexpr std::string_view kConvertErrorModule = "kifu_convert::error";

// Why the CSA parser refused a text, and on which line (1-based). Its debug text is its bare name,
// "ParseError", which is all a `ConvertError` shows of it; record import reads the line.
struct CsaParseError {
  std::size_t line = 0;
  friend bool operator==(const CsaParseError&, const CsaParseError&) = default;
};

inline auto describe(tavum::json::type_tag<CsaParseError>) {
  namespace json = tavum::json;
  return json::record<CsaParseError>({"ParseError", kConvertErrorModule, ""},
                                     json::field("line", &CsaParseError::line));
}

// The kinds of `ConvertError`, in this order; `Io`, `Json`, `Decode` and `FileExtension` are raised
// by nothing here. A text payload is the reader's message, the normaliser's display text or the fixed
// CSA conversion text.
struct ConvertErrorKinds {
  struct Io {
    std::string message;
    friend bool operator==(const Io&, const Io&) = default;
  };
  struct Csa {
    CsaParseError error;
    friend bool operator==(const Csa&, const Csa&) = default;
  };
  struct Json {
    std::string message;
    friend bool operator==(const Json&, const Json&) = default;
  };
  struct CsaConvert {
    std::string message;
    friend bool operator==(const CsaConvert&, const CsaConvert&) = default;
  };
  struct Kif {
    std::string message;
    friend bool operator==(const Kif&, const Kif&) = default;
  };
  struct Ki2 {
    std::string message;
    friend bool operator==(const Ki2&, const Ki2&) = default;
  };
  struct Decode {
    friend bool operator==(const Decode&, const Decode&) = default;
  };
  struct FileExtension {
    friend bool operator==(const FileExtension&, const FileExtension&) = default;
  };
  struct Normalize {
    std::string message;
    friend bool operator==(const Normalize&, const Normalize&) = default;
  };
  using Variant = std::variant<Io, Csa, Json, CsaConvert, Kif, Ki2, Decode, FileExtension, Normalize>;
};

// Its debug text is the kind's name, then for a kind with payload the payload in parentheses: a text
// in double quotes with backslash escapes, the CSA parser's error as its bare name.
class ConvertError : public tavum::json::OneOf<ConvertError, ConvertErrorKinds> {
 public:
  using OneOf::OneOf;
};

inline auto describe(tavum::json::type_tag<ConvertError>) {
  namespace json = tavum::json;
  using E = ConvertError;
  return json::variants<E>({"ConvertError", kConvertErrorModule, ""}, json::newtype_variant("Io", &E::Io::message),
                           json::newtype_variant("Csa", &E::Csa::error),
                           json::newtype_variant("Json", &E::Json::message),
                           json::newtype_variant("CsaConvert", &E::CsaConvert::message),
                           json::newtype_variant("Kif", &E::Kif::message),
                           json::newtype_variant("Ki2", &E::Ki2::message),
                           json::unit_variant<E::Decode>("Decode"),
                           json::unit_variant<E::FileExtension>("FileExtension"),
                           json::newtype_variant("Normalize", &E::Normalize::message));
}

// The debug forms of record errors quote their texts with the one debug quoter of tavum_text.
using ::tavum::text::debug_quote;

}  // namespace kifu_convert

template <>
struct tavum::json::DebugText<kifu_convert::CsaParseError> {
  static void append(std::string& out, const kifu_convert::CsaParseError&) { out += "ParseError"; }
};

// Converters compiled once, in convert_error.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(kifu_convert::ConvertError);
