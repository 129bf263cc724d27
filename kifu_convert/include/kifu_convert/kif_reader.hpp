// The KIF and KI2 readers: a whole document (header, optional board diagram, moves, variations)
// read from decoded text into a normalised record.
//
//   auto record = kifu_convert::read_kif_text(text);
//   if (!record) log(record.error().debug());  // Kif(…), Ki2(…) or Normalize(…)
//
// A move section ends at the first line it cannot read and the text after it is ignored; when move
// lines stand in that ignored text, a warning names the line where reading stopped, and `report`
// (when given) holds the first of those lines and every variation block that could not be attached.
#pragma once

#include <expected>
#include <string_view>

#include "kifu_convert/convert_error.hpp"
#include "kifu_convert/jkf.hpp"
#include "kifu_convert/read_report.hpp"

namespace kifu_convert {

std::expected<JsonKifuFormat, ConvertError> read_kif_text(std::string_view text, ReadReport* report = nullptr);
std::expected<JsonKifuFormat, ConvertError> read_ki2_text(std::string_view text, ReadReport* report = nullptr);

}  // namespace kifu_convert
