// The whole CSA reader: parse, convert, add a closing special that only the text holds, normalise.
#include "kifu_convert/csa_reader.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "kifu_convert/normalizer.hpp"

namespace kifu_convert {
namespace {

// The first of the four closing lines that some writers leave as plain lines.
std::optional<Special> closing_special_in_text(std::string_view text) {
  // Only a whole trimmed line matches, so a word behind a "'" isn't found. The order of the
  // entries has no effect, as a line can equal just one of them.
  constexpr std::array<std::pair<std::string_view, Special>, 4> kClosings{{
      {"%+ILLEGAL_ACTION", Special::BlackIllegalAction},
      {"%-ILLEGAL_ACTION", Special::WhiteIllegalAction},
      {"%ILLEGAL_MOVE", Special::IllegalMove},
      {"%TIME_UP", Special::TimeUp},
  }};
  // Goes through the entire text and doesn't stop at "/", unlike the parser.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    std::size_t first = line.find_first_not_of(" \t\r\v\f");
    std::size_t last = line.find_last_not_of(" \t\r\v\f");
    if (first == std::string_view::npos) continue;
    line = line.substr(first, last - first + 1);
    for (const auto& [word, special] : kClosings) {
      if (line == word) return special;
    }
  }
  return std::nullopt;
}

// The digit after the sign tells a move from a lone side-to-move line such as "+".
bool is_csa_move_line(std::string_view line) {
  std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  line.remove_prefix(first);
  return line.size() >= 2 && (line[0] == '+' || line[0] == '-') && line[1] >= '0' && line[1] <= '9';
}

// The parser reads the first record of a text; a "/" line starts the next one. A move line after it
// means the text held more than was read.
std::optional<UnreadPart> moves_after_first_record(std::string_view text) {
  std::size_t line_number = 0;
  bool past_first = false;
  while (!text.empty()) {
    // Counts from 1 and includes blank lines, as the parser does, so both give the same number for
    // a line.
    ++line_number;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    std::size_t last = line.find_last_not_of(" \t");
    if (first != std::string_view::npos && line.substr(first, last - first + 1) == "/") {
      past_first = true;
    } else if (past_first && is_csa_move_line(line)) {
      // The first move line after the separator is enough; later ones aren't reported.
      return UnreadPart{line_number, std::nullopt};
    }
  }
  return std::nullopt;
}

}  // namespace

// Each step works on the result of the one before, and the first failure ends the call with its
// own kind of ConvertError.
std::expected<JsonKifuFormat, ConvertError> read_csa_text(std::string_view text, ReadReport* report) {
  std::expected<CsaRecord, CsaParseError> parsed = parse_csa_record(text);
  if (!parsed)
    return std::unexpected(ConvertError(ConvertError::Csa{parsed.error()}));
  std::expected<JsonKifuFormat, ConvertError> record = csa_record_to_jkf(*parsed);
  if (!record) return record;
  bool has_special = std::any_of(record->moves.begin(), record->moves.end(),
                                 [](const MoveFormat& entry) { return entry.special.has_value(); });
  // A special that the parser read has priority. The parser also accepts these four words, so by
  // now a match can only come from after the "/" line.
  if (!has_special) {
    if (std::optional<Special> special = closing_special_in_text(text)) {
      record->moves.emplace_back().special = special;
    }
  }
  // Runs after the closing special is added, so that entry is normalised too. The record is
  // changed in place.
  if (auto normalized = normalize_jkf(*record); !normalized) {
    return std::unexpected(ConvertError(ConvertError::Normalize{normalized.error().to_string()}));
  }
  // Written only on success; after an error the caller's report keeps its old content.
  if (report != nullptr) *report = ReadReport{moves_after_first_record(text), {}};
  return record;
}

}  // namespace kifu_convert
