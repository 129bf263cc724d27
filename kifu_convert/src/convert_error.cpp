#include "kifu_convert/convert_error.hpp"

#include <fmt/format.h>

#include <array>

namespace kifu_convert {
namespace {

constexpr std::array<std::string_view, 9> kErrorKindNames = {"Io",  "Csa",    "Json",          "CsaConvert", "Kif",
                                                        "Ki2", "Decode", "FileExtension", "Normalize"};

}  // namespace

std::string ConvertError::debug_text() const {
  const std::string_view variant = kErrorKindNames[static_cast<std::size_t>(kind)];
  switch (kind) {
    case Kind::Decode:
    case Kind::FileExtension:
      return std::string(variant);
    case Kind::Csa:
      return fmt::format("{}({})", variant, text);
    default:
      return fmt::format("{}({})", variant, debug_quote(text));
  }
}

}  // namespace kifu_convert
