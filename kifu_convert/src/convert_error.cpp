#include "kifu_convert/convert_error.hpp"

#include <fmt/format.h>

#include <array>

namespace kifu_convert {
namespace {

constexpr std::array<std::string_view, 9> kKindNames = {"Io",  "Csa",    "Json",          "CsaConvert", "Kif",
                                                        "Ki2", "Decode", "FileExtension", "Normalize"};

}  // namespace

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string ConvertError::debug_text() const {
  const std::string_view variant = kKindNames[static_cast<std::size_t>(kind)];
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
