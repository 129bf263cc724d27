#include "kifu_convert/kif_reader.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "kif/header.hpp"
#include "kif/ki2_moves.hpp"
#include "kif/kif_moves.hpp"
#include "kif/line_rules.hpp"
#include "kifu_convert/normalizer.hpp"
#include "tavum_log/log.hpp"

namespace kifu_convert {
namespace {

constexpr std::string_view kLogTarget = "tavum_lib::shogi::converter::kif";

enum class Notation { Kif, Ki2 };

void skip_leading_white(std::string_view& line) {
  while (true) {
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      line.remove_prefix(1);
    } else if (!kif::literal(line, "　")) {
      return;
    }
  }
}

// A numbered line with a move or game end after the number: a KIF move line the section could not
// take where it stands.
bool looks_like_kif_move(std::string_view line) {
  skip_leading_white(line);
  if (!kif::digit_run(line)) return false;
  std::string_view after_number = line;
  skip_leading_white(line);
  return line.size() < after_number.size() && !line.empty() &&
         static_cast<unsigned char>(line.front()) >= 0x80;
}

bool looks_like_ki2_move(std::string_view line) {
  static constexpr std::array<std::string_view, 6> kMarks{"▲", "△", "☗", "☖", "▽", "▼"};
  skip_leading_white(line);
  return std::any_of(kMarks.begin(), kMarks.end(),
                     [&](std::string_view mark) { return line.starts_with(mark); });
}

// Warns when the unread rest of the text holds move lines, so that a record cut short is noticed.
void warn_about_unread_moves(std::string_view whole, std::string_view rest, Notation notation) {
  std::string_view remaining = rest;
  while (!remaining.empty()) {
    std::size_t end = remaining.find('\n');
    std::string_view line = remaining.substr(0, end);
    bool move_like = notation == Notation::Kif ? looks_like_kif_move(line) : looks_like_ki2_move(line);
    if (move_like) {
      std::string_view read = whole.substr(0, whole.size() - rest.size());
      auto line_number = 1 + static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n'));
      tavum::log::warn(kLogTarget, "{} move section ended at line {}; the move lines after it were not read",
                       notation == Notation::Kif ? "KIF" : "KI2", line_number);
      return;
    }
    if (end == std::string_view::npos) return;
    remaining.remove_prefix(end + 1);
  }
}

// Warns about each variation block the move section read but could not attach (the first ten, then
// how many more), so that a record missing a variation is noticed.
void warn_about_unplaced_variations(std::string_view whole, const std::vector<kif::UnplacedRun>& unplaced) {
  constexpr std::size_t kNamed = 10;
  std::size_t line_number = 1;
  const char* counted = whole.data();
  for (std::size_t i = 0; i < unplaced.size() && i < kNamed; ++i) {
    line_number += static_cast<std::size_t>(std::count(counted, unplaced[i].source, '\n'));
    counted = unplaced[i].source;
    tavum::log::warn(kLogTarget,
                     "KIF variation at line {} starts at move {}, which no line before it reaches; its move "
                     "lines were not read",
                     line_number, unplaced[i].start);
  }
  if (unplaced.size() > kNamed) {
    tavum::log::warn(kLogTarget, "{} more KIF variations were not read for the same reason",
                     unplaced.size() - kNamed);
  }
}

std::expected<JsonKifuFormat, ConvertError> read_document(std::string_view text, Notation notation) {
  std::string_view rest = text;
  kif::HeaderSection header = kif::header_section(rest);
  JsonKifuFormat record;
  record.header = std::move(header.header);
  bool white_starts_diagram = header.initial && header.initial->data && header.initial->data->color == JkfColor::White;
  record.initial = std::move(header.initial);
  std::vector<kif::UnplacedRun> unplaced;
  record.moves = notation == Notation::Kif ? kif::kif_moves(rest, &unplaced) : kif::ki2_moves(rest);
  warn_about_unplaced_variations(text, unplaced);
  warn_about_unread_moves(text, rest, notation);
  if (notation == Notation::Kif && white_starts_diagram) invert_move_colours(record.moves);
  if (auto normalized = normalize_jkf(record); !normalized) {
    return std::unexpected(ConvertError{ConvertError::Kind::Normalize, normalized.error().to_string()});
  }
  return record;
}

}  // namespace

std::expected<JsonKifuFormat, ConvertError> read_kif_text(std::string_view text) {
  return read_document(text, Notation::Kif);
}

std::expected<JsonKifuFormat, ConvertError> read_ki2_text(std::string_view text) {
  return read_document(text, Notation::Ki2);
}

}  // namespace kifu_convert
