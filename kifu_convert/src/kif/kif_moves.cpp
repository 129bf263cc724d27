#include "kif/kif_moves.hpp"

#include <array>

#include "kif/line_rules.hpp"

namespace kifu_convert::kif {
namespace {

constexpr std::array<Word<Special>, 9> kGameEndWords{{
    {"投了", Special::Toryo},
    {"中断", Special::Chudan},
    {"千日手", Special::Sennichite},
    {"切れ負け", Special::TimeUp},
    {"反則勝ち", Special::BlackIllegalAction},
    {"反則負け", Special::IllegalMove},
    {"持将棋", Special::Jishogi},
    {"入玉勝ち", Special::Kachi},
    {"詰み", Special::Tsumi},
}};

// "１" to "９" (U+FF11 to U+FF19): the same two lead bytes, then one byte that counts up.
std::optional<std::uint8_t> full_width_digit(std::string_view& text) {
  if (text.size() < 3 || text[0] != '\xEF' || text[1] != '\xBC') return std::nullopt;
  const auto last = static_cast<unsigned char>(text[2]);
  if (last < 0x91 || last > 0x99) return std::nullopt;
  text.remove_prefix(3);
  return static_cast<std::uint8_t>(last - 0x90);
}

constexpr std::array<Word<std::uint8_t>, 9> kRankNumerals{{
    {"一", 1},
    {"二", 2},
    {"三", 3},
    {"四", 4},
    {"五", 5},
    {"六", 6},
    {"七", 7},
    {"八", 8},
    {"九", 9},
}};

constexpr std::array<Word<bool>, 2> kPromotionWords{{{"不成", false}, {"成", true}}};

// "打" is the drop marker; "(xy)" the origin square, without a range check.
std::optional<PlaceFormat> origin(std::string_view& text) {
  if (literal(text, "打")) return PlaceFormat{0, 0};
  std::string_view rest = text;
  if (!literal(rest, "(")) return std::nullopt;
  std::optional<std::uint8_t> number = small_number(rest);
  if (!number || !literal(rest, ")")) return std::nullopt;
  text = rest;
  return PlaceFormat{static_cast<std::uint8_t>(*number / 10), static_cast<std::uint8_t>(*number % 10)};
}

std::optional<MoveMoveFormat> normal_move(std::string_view& text) {
  std::string_view rest = text;
  auto to = destination(rest);
  if (!to) return std::nullopt;
  std::optional<Kind> piece = piece_glyph(rest);
  if (!piece) return std::nullopt;
  std::optional<bool> promote = promotion_word(rest);
  std::optional<PlaceFormat> from = origin(rest);
  if (!from) return std::nullopt;
  text = rest;
  MoveMoveFormat move;
  move.to = to->first;
  if (to->second) move.same = true;
  move.piece = *piece;
  move.promote = promote;
  move.from = from;
  return move;
}

std::optional<TimeFormat> clock_time(std::string_view& text) {
  std::string_view rest = text;
  std::optional<std::uint8_t> first = small_number(rest);
  if (!first || !literal(rest, ":")) return std::nullopt;
  std::optional<std::uint8_t> second = small_number(rest);
  if (!second) return std::nullopt;
  std::string_view after_two = rest;
  if (literal(rest, ":")) {
    if (std::optional<std::uint8_t> third = small_number(rest)) {
      text = rest;
      return TimeFormat{first, *second, *third};
    }
  }
  text = after_two;
  return TimeFormat{std::nullopt, *first, *second};
}

// A move line with the comments under it, colour and the winner of 反則勝ち set by the number's parity.
std::optional<std::pair<std::uint64_t, MoveFormat>> move_entry(std::string_view& text) {
  auto entry = move_line(text);
  if (!entry) return std::nullopt;
  auto& [number, move] = *entry;
  bool black = number % 2 == 1;
  if (move.move) move.move->color = black ? JkfColor::Black : JkfColor::White;
  if (move.special == Special::BlackIllegalAction && black) move.special = Special::WhiteIllegalAction;
  while (true) {
    std::string_view rest = text;
    while (blank_line(rest)) {
    }
    std::optional<std::vector<std::string>> comments = comment_lines(rest);
    if (!comments) break;
    if (!move.comments) {
      move.comments = std::move(comments);
    } else {
      for (std::string& comment : *comments)
        move.comments->push_back(std::move(comment));
    }
    text = rest;
  }
  while (blank_line(text)) {
  }
  return entry;
}

// One or more move entries (blank lines between them skipped), then at most one other line: a
// closing line or the heading of the next variation.
std::optional<VariationRun> move_run(std::string_view& text) {
  auto first = move_entry(text);
  if (!first) return std::nullopt;
  VariationRun run{first->first, {}};
  run.moves.push_back(std::move(first->second));
  while (auto entry = move_entry(text))
    run.moves.push_back(std::move(entry->second));
  other_line(text);
  return run;
}

void skip_other_lines(std::string_view& text) {
  while (blank_line(text) || other_line(text)) {
  }
}

}  // namespace

std::optional<std::pair<PlaceFormat, bool>> destination(std::string_view& text) {
  if (literal(text, "同")) {
    literal(text, "　");
    return std::pair{PlaceFormat{0, 0}, true};
  }
  std::string_view rest = text;
  std::optional<std::uint8_t> file = full_width_digit(rest);
  if (!file) return std::nullopt;
  std::optional<std::uint8_t> rank = word_choice<std::uint8_t>(rest, kRankNumerals);
  if (!rank) return std::nullopt;
  text = rest;
  return std::pair{PlaceFormat{*file, *rank}, false};
}

std::optional<bool> promotion_word(std::string_view& text) {
  return word_choice<bool>(text, kPromotionWords);
}

std::optional<Time> time_field(std::string_view& text) {
  std::string_view rest = text;
  if (!literal(rest, "(")) return std::nullopt;
  blank_run(rest);
  std::optional<TimeFormat> now = clock_time(rest);
  if (!now) return std::nullopt;
  blank_run(rest);
  if (!literal(rest, "/")) return std::nullopt;
  blank_run(rest);
  std::optional<TimeFormat> total = clock_time(rest);
  if (!total) return std::nullopt;
  blank_run(rest);
  if (!literal(rest, ")")) return std::nullopt;
  text = rest;
  return Time{*now, *total};
}

std::optional<std::pair<std::uint64_t, MoveFormat>> move_line(std::string_view& text) {
  std::string_view rest = text;
  blank_run(rest);
  std::optional<std::uint64_t> number = large_number(rest);
  if (!number) return std::nullopt;
  blank_run(rest);
  MoveFormat entry;
  // A move starts with "同" or a full-width digit, which no game-end word does, so the order of the
  // two tries changes nothing but the time: moves are by far the more common.
  if (std::optional<MoveMoveFormat> move = normal_move(rest)) {
    entry.move = move;
  } else if (std::optional<Special> special = word_choice<Special>(rest, kGameEndWords)) {
    entry.special = special;
  } else {
    return std::nullopt;
  }
  blank_run(rest);
  entry.time = time_field(rest);
  if (!rest_of_line(rest) || !line_end_or_eof(rest)) return std::nullopt;
  text = rest;
  return std::pair{*number, std::move(entry)};
}

std::optional<std::vector<std::string>> comment_lines(std::string_view& text) {
  std::vector<std::string> comments;
  while (true) {
    std::string_view rest = text;
    bool bookmark = false;
    if (literal(rest, "&")) {
      bookmark = true;
    } else if (!literal(rest, "*")) {
      break;
    }
    std::optional<std::string_view> line = rest_of_line(rest);
    if (!line || !line_end_or_eof(rest)) break;
    std::string& comment = comments.emplace_back(bookmark ? "&" : "");
    comment.append(*line);
    text = rest;
    if (text.empty()) break;
  }
  if (comments.empty()) return std::nullopt;
  return comments;
}

std::vector<UnplacedRun> attach_variations(std::vector<MoveFormat>& main_line, std::vector<VariationRun> runs) {
  // First where each run hangs, in text order; then the runs are moved into their lines from the
  // last one back, so that a run has all of its own variations before it moves.
  struct Place {
    std::size_t run;
    std::size_t entry;
  };
  const std::size_t main = runs.size();
  std::vector<std::vector<Place>> hanging(runs.size() + 1);  // by line: the runs under it, in text order
  std::vector<UnplacedRun> unplaced;
  // The lines a later run may branch from, starts rising to the top; the main line lies beneath them.
  std::vector<std::size_t> open;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const std::uint64_t start = runs[k].start;
    while (!open.empty() && runs[open.back()].start > start)
      open.pop_back();
    while (!open.empty() && start - runs[open.back()].start >= runs[open.back()].moves.size())
      open.pop_back();
    if (!open.empty()) {
      hanging[open.back()].push_back({k, static_cast<std::size_t>(start - runs[open.back()].start)});
    } else if (start < main_line.size()) {
      hanging[main].push_back({k, static_cast<std::size_t>(start)});
    } else {
      unplaced.push_back({start, runs[k].source});  // the runs under it go with it
    }
    open.push_back(k);
  }
  const auto hang_under = [&](std::vector<MoveFormat>& line, const std::vector<Place>& places) {
    for (const Place& place : places) {
      MoveFormat& entry = line[place.entry];
      if (!entry.forks) entry.forks.emplace();
      entry.forks->push_back(std::move(runs[place.run].moves));
    }
  };
  for (std::size_t k = runs.size(); k-- > 0;)
    hang_under(runs[k].moves, hanging[k]);
  hang_under(main_line, hanging[main]);
  return unplaced;
}

std::vector<MoveFormat> kif_moves(std::string_view& text, std::vector<UnplacedRun>* unplaced) {
  std::vector<MoveFormat> moves(1);
  MoveFormat& start = moves.front();
  // Comments may stand before the move-table heading as well as after it.
  while (true) {
    skip_other_lines(text);
    std::optional<std::vector<std::string>> comments = comment_lines(text);
    if (!comments) break;
    if (!start.comments) start.comments.emplace();
    for (std::string& comment : *comments)
      start.comments->push_back(std::move(comment));
  }
  if (std::optional<VariationRun> main_run = move_run(text)) {
    moves.reserve(1 + main_run->moves.size());
    for (MoveFormat& move : main_run->moves)
      moves.push_back(std::move(move));
  }
  std::vector<VariationRun> runs;
  while (true) {
    std::string_view rest = text;
    skip_other_lines(rest);
    const char* source = rest.data();
    std::optional<VariationRun> run = move_run(rest);
    if (!run) break;
    run->source = source;
    runs.push_back(std::move(*run));
    text = rest;
  }
  std::vector<UnplacedRun> left = attach_variations(moves, std::move(runs));
  if (unplaced != nullptr) *unplaced = std::move(left);
  return moves;
}

}  // namespace kifu_convert::kif
