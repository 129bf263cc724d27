#include "kifu_convert/kif_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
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

std::size_t line_number_at(std::string_view whole, const char* at) {
  return 1 + static_cast<std::size_t>(std::count(whole.data(), at, '\n'));
}

// The number written at the start of a KIF move line.
std::optional<std::uint64_t> written_move_number(std::string_view line) {
  skip_leading_white(line);
  return kif::large_number(line);
}

// Where reading stopped, when move lines stand in the unread rest of the text: a record cut short.
// It is logged at Warn and reported with the first line not read (the one reading stopped at, which
// may be the faulty move line itself) and the number written on it, so that the user hears of it
// and the file is not overwritten with less than it holds.
std::optional<UnreadPart> unread_moves(std::string_view whole, std::string_view rest, Notation notation,
                                       std::size_t main_line_moves) {
  std::optional<std::string_view> first_line;
  bool moves_unread = false;
  std::string_view remaining = rest;
  while (!remaining.empty() && !moves_unread) {
    std::size_t end = remaining.find('\n');
    std::string_view line = remaining.substr(0, end);
    std::string_view content = line;
    skip_leading_white(content);
    if (!first_line && !content.empty() && content != "\r") first_line = line;
    moves_unread = notation == Notation::Kif ? looks_like_kif_move(line) : looks_like_ki2_move(line);
    if (end == std::string_view::npos) break;
    remaining.remove_prefix(end + 1);
  }
  if (!moves_unread || !first_line) return std::nullopt;
  tavum::log::warn(kLogTarget, "{} move section ended at line {}; the move lines after it were not read",
                   notation == Notation::Kif ? "KIF" : "KI2", line_number_at(whole, rest.data()));
  UnreadPart part{line_number_at(whole, first_line->data()), std::nullopt};
  // KI2 writes no numbers, and has no variations: the first move not read follows the main line.
  part.move = notation == Notation::Kif ? written_move_number(*first_line)
                                        : std::optional<std::uint64_t>(main_line_moves + 1);
  return part;
}

// Warns about each variation block the move section read but could not attach (the first ten, then
// how many more), so that a record missing a variation is noticed.
std::vector<UnreadPart> unplaced_variations(std::string_view whole, const std::vector<kif::UnplacedRun>& unplaced) {
  constexpr std::size_t kNamed = 10;
  std::vector<UnreadPart> parts;
  parts.reserve(unplaced.size());
  for (const kif::UnplacedRun& run : unplaced) {
    parts.push_back({line_number_at(whole, run.source), run.start});
    if (parts.size() <= kNamed) {
      tavum::log::warn(kLogTarget,
                       "KIF variation at line {} starts at move {}, which no line before it reaches; its move "
                       "lines were not read",
                       parts.back().line, run.start);
    }
  }
  if (unplaced.size() > kNamed) {
    tavum::log::warn(kLogTarget, "{} more KIF variations were not read for the same reason",
                     unplaced.size() - kNamed);
  }
  return parts;
}

std::expected<JsonKifuFormat, ConvertError> read_document(std::string_view text, Notation notation,
                                                          ReadReport* report) {
  std::string_view rest = text;
  kif::HeaderSection header = kif::header_section(rest);
  JsonKifuFormat record;
  record.header = std::move(header.header);
  bool white_starts_diagram = header.initial && header.initial->data && header.initial->data->color == JkfColor::White;
  record.initial = std::move(header.initial);
  std::vector<kif::UnplacedRun> unplaced;
  record.moves = notation == Notation::Kif ? kif::kif_moves(rest, &unplaced) : kif::ki2_moves(rest);
  ReadReport found;
  found.unplaced_variations = unplaced_variations(text, unplaced);
  found.stopped = unread_moves(text, rest, notation, record.moves.empty() ? 0 : record.moves.size() - 1);
  if (report != nullptr) *report = std::move(found);
  if (notation == Notation::Kif && white_starts_diagram) invert_move_colours(record.moves);
  if (auto normalized = normalize_jkf(record); !normalized) {
    return std::unexpected(ConvertError(ConvertError::Normalize{normalized.error().to_string()}));
  }
  return record;
}

}  // namespace

std::expected<JsonKifuFormat, ConvertError> read_kif_text(std::string_view text, ReadReport* report) {
  return read_document(text, Notation::Kif, report);
}

std::expected<JsonKifuFormat, ConvertError> read_ki2_text(std::string_view text, ReadReport* report) {
  return read_document(text, Notation::Ki2, report);
}

}  // namespace kifu_convert
