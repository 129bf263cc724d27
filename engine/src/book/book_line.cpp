/*
 * Cuts a position text down to its book key and classifies book lines, trimming views from the
 * back so that only the finished key is copied.
 */
#include "book/book_line.hpp"

#include "util/strings.hpp"

namespace engine {
namespace {

bool is_key_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && is_key_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string make_book_key(std::string_view sfen, bool ignore_ply) {
  std::string_view key = without_trailing_blanks(sfen);
  if (ignore_ply) {
    while (!key.empty() && key.back() >= '0' && key.back() <= '9') key.remove_suffix(1);
    // Taking the digits off "b - 1" leaves "b - ", so blanks have to go a second time.
    key = without_trailing_blanks(key);
  }
  return std::string(key);
}

BookLine read_book_line(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (line.empty()) return {BookLineKind::Empty, {}};
  if (line.starts_with('#') || line.starts_with("//")) return {BookLineKind::Comment, {}};
  // A bare "sfen " was trimmed to "sfen" above and so falls through to Move.
  if (line.size() > 4 && line.starts_with("sfen ")) return {BookLineKind::Position, line.substr(5)};
  return {BookLineKind::Move, line};
}

}  // namespace engine
