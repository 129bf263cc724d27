#include "kif/ki2_moves.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "kif/kif_moves.hpp"
#include "kif/line_rules.hpp"

namespace kifu_convert::kif {
namespace {

// "▽" and "▼" are the marks some programs write for the second and first player.
constexpr std::array<Word<JkfColor>, 6> kMoveMarks{{
    {"▲", JkfColor::Black},
    {"☗", JkfColor::Black},
    {"△", JkfColor::White},
    {"☖", JkfColor::White},
    {"▽", JkfColor::White},
    {"▼", JkfColor::Black},
}};

// The two-character words come first, so that "左上" is never read as "左".
constexpr std::array<Word<Relative>, 13> kRelativeWords{{
    {"左上", Relative::LU},
    {"左寄", Relative::LM},
    {"左引", Relative::LD},
    {"右上", Relative::RU},
    {"右寄", Relative::RM},
    {"右引", Relative::RD},
    {"左", Relative::L},
    {"直", Relative::C},
    {"右", Relative::R},
    {"上", Relative::U},
    {"寄", Relative::M},
    {"引", Relative::D},
    {"打", Relative::H},
}};

bool starts_with_move_mark(std::string_view text) {
  return std::any_of(kMoveMarks.begin(), kMoveMarks.end(),
                     [&](const Word<JkfColor>& mark) { return text.starts_with(mark.form); });
}

// A line before the first move that is neither a move, a comment nor indented: a header line the
// header section did not take (such as "先手: A / 後手: B"), a title. Its text is dropped.
bool line_before_moves(std::string_view& text) {
  if (text.empty() || starts_with_move_mark(text)) return false;
  char first = text.front();
  if (first == ' ' || first == '\t' || first == '\r' || first == '\n' || first == '*' || first == '&')
    return false;
  std::string_view rest = text;
  if (!rest_of_line(rest) || !line_end(rest)) return false;
  text = rest;
  return true;
}

}  // namespace

std::optional<MoveFormat> ki2_move(std::string_view& text) {
  std::string_view rest = text;
  std::optional<JkfColor> color = word_choice<JkfColor>(rest, kMoveMarks);
  if (!color) return std::nullopt;
  auto to = destination(rest);
  if (!to) return std::nullopt;
  std::optional<Kind> piece = piece_glyph(rest);
  if (!piece) return std::nullopt;

  MoveMoveFormat move;
  move.color = *color;
  move.to = to->first;
  if (to->second) move.same = true;
  move.piece = *piece;
  move.relative = word_choice<Relative>(rest, kRelativeWords);
  move.promote = promotion_word(rest);
  if (move.relative == Relative::H) move.from = PlaceFormat{0, 0};

  blank_run(rest);
  line_end(rest);
  MoveFormat entry;
  entry.move = move;
  entry.comments = comment_lines(rest);
  text = rest;
  return entry;
}

std::vector<MoveFormat> ki2_moves(std::string_view& text) {
  std::vector<MoveFormat> moves(1);
  std::optional<std::vector<std::string>>& opening_comments = moves.front().comments;
  while (true) {
    while (blank_line(text)) {
    }
    if (std::optional<std::vector<std::string>> comments = comment_lines(text)) {
      if (!opening_comments) opening_comments.emplace();
      for (std::string& comment : *comments)
        opening_comments->push_back(std::move(comment));
    } else if (!line_before_moves(text)) {
      break;
    }
  }
  while (true) {
    std::string_view rest = text;
    while (blank_line(rest)) {
    }
    std::optional<MoveFormat> move = ki2_move(rest);
    if (!move) break;
    moves.push_back(std::move(*move));
    text = rest;
  }
  // The closing line ("まで258手で先手の勝ち") ends the moves; comments written after it belong to the
  // last move. Without such comments the closing line is left unread, as before.
  std::string_view rest = text;
  while (blank_line(rest)) {
  }
  if (moves.size() > 1 && rest.starts_with("まで") && rest_of_line(rest) && line_end_or_eof(rest)) {
    while (blank_line(rest)) {
    }
    if (std::optional<std::vector<std::string>> comments = comment_lines(rest)) {
      std::optional<std::vector<std::string>>& last = moves.back().comments;
      if (!last) last.emplace();
      for (std::string& comment : *comments)
        last->push_back(std::move(comment));
      text = rest;
    }
  }
  return moves;
}

}  // namespace kifu_convert::kif
